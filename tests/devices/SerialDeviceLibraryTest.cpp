/*
 * Checks SerialDeviceLibrary, the binding that loads a serial device library at run time and
 * forwards calls to its entries. The tests load recording fixture libraries, call the binding and
 * compare the answers with the fixture's log. An entry the library lacks, or a binding that is
 * unloaded or failed to load, gives false or does nothing. Load keeps a library already held, so
 * changing to another needs Unload first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "devices/SerialDeviceLibrary.h"
#include "tests/devices/DeviceFixture.h"

using nimla::SerialDeviceLibrary;
using nimla::test::DeviceFixture;
using nimla::test::DeviceFixturePath;

namespace {

TEST(SerialDeviceLibrary, ForwardsEachEntryWithItsArgumentsUnchanged)
{
    DeviceFixture fixture(DeviceFixturePath("serial_device"));
    SerialDeviceLibrary serial;
    ASSERT_TRUE(serial.Load(fixture.Path()));
    EXPECT_TRUE(serial.IsLoaded());

    serial.SetSerial("COM6", 9600, 8, 1, "NONE");
    serial.OpenSerial();
    // A negative number and one above 65535 would both be altered if an argument were narrowed or
    // treated as unsigned on the way.
    EXPECT_TRUE(serial.cdm_Sendcdminfo(nimla::kDynoLiftUp, -5, 70000));
    EXPECT_TRUE(serial.cdm_Getcdminfo(1, 2, 3));
    serial.CloseSerial();
    EXPECT_EQ(fixture.Log(),
              "SetSerial(COM6,9600,8,1,NONE)\n"
              "OpenSerial()\n"
              "cdm_Sendcdminfo(30,-5,70000)\n"
              "cdm_Getcdminfo(1,2,3)\n"
              "CloseSerial()\n");

    fixture.Refuse(true);
    EXPECT_FALSE(serial.cdm_Sendcdminfo(nimla::kDynoEmergencyStop, 0, 0));
    serial.Unload();
}

TEST(SerialDeviceLibrary, LoadWhenLoadedKeepsTheFirstLibraryWhateverThePath)
{
    DeviceFixture full(DeviceFixturePath("serial_device"));
    DeviceFixture minimal(DeviceFixturePath("serial_minimal"));
    SerialDeviceLibrary serial;
    ASSERT_TRUE(serial.Load(full.Path()));
    // True here means that some library is loaded, not that this path was. Even the missing file
    // below gets true, because a loaded binding does not try the path.
    EXPECT_TRUE(serial.Load(minimal.Path()));
    EXPECT_TRUE(serial.Load("/no/such/library.so"));

    // The minimal library has no cdm_Sendcdminfo: a true answer comes from the first.
    EXPECT_TRUE(serial.cdm_Sendcdminfo(nimla::kDynoLiftDown, 0, 0));
    serial.OpenSerial();
    EXPECT_EQ(full.Log(), "cdm_Sendcdminfo(31,0,0)\nOpenSerial()\n");
    EXPECT_EQ(minimal.Log(), "");
    serial.Unload();
}

TEST(SerialDeviceLibrary, UnloadEmptiesEverySlotAndAllowsLoadingAgain)
{
    DeviceFixture fixture(DeviceFixturePath("serial_device"));
    SerialDeviceLibrary serial;
    ASSERT_TRUE(serial.Load(fixture.Path()));
    serial.Unload();
    EXPECT_FALSE(serial.IsLoaded());
    // Unload must empty the slots as well as release the library; otherwise these calls would jump
    // into code that may no longer be mapped.
    EXPECT_FALSE(serial.cdm_Sendcdminfo(nimla::kDynoEmergencyStop, 0, 0));
    EXPECT_FALSE(serial.cdm_Getcdminfo(0, 0, 0));
    serial.CloseSerial();
    serial.SetSerial("COM6", 9600, 8, 1, "NONE");
    serial.OpenSerial();
    EXPECT_EQ(fixture.Log(), "");
    serial.Unload();  // unloading an unloaded binding does nothing

    // Loading again must look the entries up afresh, and the logged CloseSerial proves that the
    // slot is filled again.
    ASSERT_TRUE(serial.Load(fixture.Path()));
    serial.CloseSerial();
    EXPECT_EQ(fixture.Log(), "CloseSerial()\n");
    serial.Unload();
}

TEST(SerialDeviceLibrary, LibraryWithOnlySetSerialAndOpenSerialLoadsAndRefusesCommands)
{
    DeviceFixture fixture(DeviceFixturePath("serial_minimal"));
    SerialDeviceLibrary serial;
    ASSERT_TRUE(serial.Load(fixture.Path()));
    serial.SetSerial("COM2", 19200, 7, 2, "EVEN");
    serial.OpenSerial();
    EXPECT_FALSE(serial.cdm_Sendcdminfo(nimla::kDynoLiftUp, 0, 0));
    EXPECT_FALSE(serial.cdm_Getcdminfo(0, 0, 0));
    // CloseSerial is not in this library, so the call does nothing and the log below ends at
    // OpenSerial.
    serial.CloseSerial();
    EXPECT_EQ(fixture.Log(), "SetSerial(COM2,19200,7,2,EVEN)\nOpenSerial()\n");
    serial.Unload();
}

TEST(SerialDeviceLibrary, LoadFailsForWhatIsNotALoadableLibrary)
{
    nimla::test::TempDir dir;
    // This file exists and has a library's name but holds plain text, so the failure has to come
    // from the loader rejecting its contents.
    const std::string textFile = (dir.Path() / "not_a_library.so").string();
    std::ofstream(textFile) << "COM6,9600,NONE,8,1\n";

    // Four separate ways to fail: a null path, an empty one, a file that does not exist and a file
    // that is no library.
    const char* paths[] = {nullptr, "", "/no/such/dir/serial.so", textFile.c_str()};
    for (const char* path : paths) {
        SerialDeviceLibrary serial;
        // Streaming a null char pointer is not allowed, hence the substitute text for the null
        // case.
        EXPECT_FALSE(serial.Load(path)) << (path ? path : "(null)");
        EXPECT_FALSE(serial.IsLoaded());
        // A failed Load must leave every slot empty, so calls made without checking its result are
        // still harmless refusals.
        EXPECT_FALSE(serial.cdm_Sendcdminfo(nimla::kDynoLiftUp, 0, 0));
        serial.CloseSerial();
    }
}

}  // namespace
