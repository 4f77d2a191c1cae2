// Binding and freeing: what Load, Unload and destruction do to the handle, the
// file name and the slots, seen through real fixture libraries.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "components/ComponentLibrary.h"
#include "tests/components/ComponentFixture.h"
#include "tests/components/SlotInvokers.h"

namespace nimla::test {
namespace {

TEST(ComponentLibrary, StartsUnboundWithAnEmptyFileName)
{
    ComponentLibrary lib;
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_STREQ(lib.GetFileName(), "");
}

TEST(ComponentLibrary, LoadThatFailsKeepsThePathAndBindsNothing)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "nimla-component-test";
    std::filesystem::create_directories(dir);
    const std::string notALibrary = (dir / "text.cal").string();
    std::ofstream(notALibrary) << "ExtInit ExtShow\n";

    for (const std::string& path : {(dir / "missing.cal").string(), notALibrary, std::string()}) {
        ComponentLibrary lib;
        EXPECT_FALSE(lib.Load(path.c_str())) << path;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_STREQ(lib.GetFileName(), path.c_str());
        EXPECT_EQ(lib.ExtInit(1), EXT_NOT_FOUND);
        EXPECT_STREQ(lib.GetVersion(), "NULL");
    }
    std::filesystem::remove_all(dir);
}

TEST(ComponentLibrary, RefusesAPathThatDoesNotFitTheFileName)
{
    FixtureHandle fx("subset");
    // The fixture's own path with its directory separator repeated: the same
    // file under a name of any length.
    const std::string original = fx.path();
    const std::size_t slash = original.rfind('/');
    auto padded = [&](std::size_t length) {
        std::string path = original;
        path.insert(slash, length - original.size(), '/');
        return path;
    };
    const std::string fits = padded(ComponentLibrary::kFileNameSize - 1);
    const std::string tooLong = padded(ComponentLibrary::kFileNameSize);
    platform::LibraryHandle direct = platform::OpenLibrary(tooLong.c_str());
    ASSERT_NE(direct, nullptr) << "the long path should name the fixture";
    platform::CloseLibrary(direct);

    ComponentLibrary lib;
    EXPECT_FALSE(lib.Load(tooLong.c_str()));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_STREQ(lib.GetFileName(), "");

    EXPECT_TRUE(lib.Load(fits.c_str()));
    EXPECT_STREQ(lib.GetFileName(), fits.c_str());
}

TEST(ComponentLibrary, SecondLoadKeepsTheFirstLibrary)
{
    FixtureHandle subset("subset");
    FixtureHandle record("slots_record_1");
    ComponentLibrary lib;
    ASSERT_TRUE(lib.Load(subset.path()));
    EXPECT_TRUE(lib.Load(record.path()));
    EXPECT_STREQ(lib.GetFileName(), subset.path());
    // subset.cal has no ExtStop; the other library's would answer.
    EXPECT_EQ(lib.ExtStop(), EXT_NOT_FOUND);
    EXPECT_EQ(record.Log().count, 0);
    EXPECT_EQ(lib.ExtInit(0), 1);
}

TEST(ComponentLibrary, UnloadWhenUnboundDoesNothingAndLoadStillWorks)
{
    FixtureHandle fx("subset");
    ComponentLibrary lib;
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    ASSERT_TRUE(lib.Load(fx.path()));
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.Close(), 0x101);
}

TEST(ComponentLibrary, RecurringNameBindsOneFunctionIntoAllItsSlots)
{
    FixtureHandle fx("subset");
    ComponentLibrary lib;
    ASSERT_TRUE(lib.Load(fx.path()));
    // One ExtInit, counting its calls, behind all six ExtInit slots.
    const std::int32_t first = lib.ExtInit(7);
    ASSERT_GT(first, 0);
    EXPECT_EQ(lib.ExtInit_47(7, 0), first + 1);
    EXPECT_EQ(lib.ExtInit_61(), first + 2);
    EXPECT_EQ(lib.ExtInit_93(1, 2), first + 3);
    EXPECT_EQ(lib.ExtInit_101(1, 2, 3, 4, 5), first + 4);
    EXPECT_EQ(lib.ExtInit_105(1, 2, 3), first + 5);
    // Close is int at slot 113, flag at slot 150; Open is exported under neither.
    EXPECT_EQ(lib.Close(), 0x101);
    EXPECT_TRUE(lib.Close_150());
    EXPECT_EQ(lib.Open(1, 2, 3, 4, 5, 6), EXT_NOT_FOUND);
    EXPECT_FALSE(lib.Open_145(1, 2, 3, 4, 5, 6));
    // Names it does not export stay absent.
    EXPECT_EQ(lib.ExtRelease(), EXT_NOT_FOUND);
    EXPECT_STREQ(lib.GetVersion(), "NULL");
}

// After Unload no guard may reach the library again. The fixtures stay mapped
// through the test's own handle, so a stray call would land and be recorded.
TEST(ComponentLibrary, AfterUnloadEveryGuardAnswersAbsentWithoutCalling)
{
    for (int occurrence = 1; occurrence <= 6; ++occurrence) {
        FixtureHandle fx("slots_record_" + std::to_string(occurrence));
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        fx.SetResult(5);
        ASSERT_EQ(lib.ExtRelease(), 5);  // ExtRelease recurs six times: every variant has it
        fx.Reset();
        lib.Unload();
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_STREQ(lib.GetFileName(), fx.path());

        for (const SlotEntry& e : kSlotEntries) {
            const SlotInvocation r = e.invoke(lib);
            if (r.kind == ResultKind::Int && r.intValue != 0) {
                EXPECT_EQ(r.intValue, EXT_NOT_FOUND) << e.slot;
            } else if (r.kind == ResultKind::Flag) {
                EXPECT_FALSE(r.flagValue) << e.slot;
            } else if (r.kind == ResultKind::Text) {
                EXPECT_STREQ(r.textValue, "NULL");
            }
        }
        EXPECT_EQ(fx.Log().count, 0) << "a guard called into the unloaded library";
    }
}

TEST(ComponentLibrary, UnloadAndDestructionFreeTheLibrary)
{
    for (const bool byDestruction : {false, true}) {
        int unloaded = 0;
        auto lib = std::make_unique<ComponentLibrary>();
        {
            FixtureHandle fx("subset");
            ASSERT_TRUE(lib->Load(fx.path()));
            fx.SetUnloadMark(&unloaded);
        }  // the test's own handle goes: the binding holds the last reference
        EXPECT_EQ(unloaded, 0);
        if (byDestruction)
            lib.reset();
        else
            lib->Unload();
        EXPECT_EQ(unloaded, 1) << (byDestruction ? "destruction" : "Unload") << " did not free it";
    }
}

// What the window needs to tell an unsafe fault from one it can recover from
// in place: which entry failed, and how.
TEST(ComponentLibrary, AFailedCallIsCountedWithItsEntryAndKind)
{
#if defined(_WIN32)
    // The throwing fixture throws as a component's own compiler does there:
    // a structured exception, which the fault guard ends.
    constexpr bool kThrowIsFault = true;
    constexpr std::uint32_t kNullWriteSignal = 0xC0000005u;
#else
    constexpr bool kThrowIsFault = false;
    constexpr std::uint32_t kNullWriteSignal = SIGSEGV;
#endif
    struct Case {
        const char* fixture;
        bool processorFault;
        bool faultsInOneSlot;
    } cases[] = {{"slots_fault_1", true, true}, {"slots_throw_1", kThrowIsFault, false}};
    for (const Case& c : cases) {
        FixtureHandle fx(c.fixture);
        fx.SetFault(fixture::kNullWrite, 10);
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        EXPECT_EQ(lib.FaultCount(), 0);
        EXPECT_EQ(lib.ExtShow(1, ComponentRect{0, 0, 1, 1}), EXT_EXCEPTION) << c.fixture;
        EXPECT_EQ(lib.FaultCount(), 1);
        EXPECT_STREQ(lib.LastFailure().entry, "ExtShow");
        EXPECT_FALSE(lib.LastFailure().duringLoad);
        EXPECT_EQ(lib.LastFailure().processorFault, c.processorFault) << c.fixture;
        if (c.faultsInOneSlot) {
            EXPECT_EQ(lib.LastFailure().fault.signal, kNullWriteSignal);
        }
        // The faulting one faults in slot 10 alone until told otherwise (the
        // throwing one throws from every entry).
        if (c.faultsInOneSlot) {
            EXPECT_NE(lib.ExtStop(), EXT_EXCEPTION);
            EXPECT_EQ(lib.FaultCount(), 1);
            fx.SetFault(fixture::kNullWrite, 0);
        }
        EXPECT_EQ(lib.ExtStop(), EXT_EXCEPTION);
        EXPECT_EQ(lib.FaultCount(), 2);
        EXPECT_STREQ(lib.LastFailure().entry, "ExtStop");
        lib.Unload();
    }
    // An absent entry is no failure.
    FixtureHandle none("none");
    ComponentLibrary lib;
    ASSERT_TRUE(lib.Load(none.path()));
    EXPECT_EQ(lib.ExtShow(1, ComponentRect{0, 0, 1, 1}), EXT_NOT_FOUND);
    EXPECT_EQ(lib.FaultCount(), 0);
}

TEST(ComponentLibrary, AbandonForgetsTheLibraryWithoutFreeingIt)
{
    FixtureHandle fx("slots_record_1");
    int unloaded = 0;
    fx.SetUnloadMark(&unloaded);
    {
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        lib.Abandon();
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_EQ(lib.ExtShow(1, ComponentRect{0, 0, 1, 1}), EXT_NOT_FOUND) << "nothing reaches its code";
    }
    fx.Release();
    EXPECT_EQ(unloaded, 0) << "the abandoned reference keeps the library mapped";
}

#if !defined(_WIN32)
// A fault in a constructor leaves the loader half-way, so the check runs in a
// child that ends right after it.
TEST(ComponentLibrary, AFaultInsideTheLoaderIsAFailedLoadTold)
{
    EXPECT_EXIT(
        {
            setenv("NIMLA_FIXTURE_LOAD_FAULT", "1", 1);
            ComponentLibrary lib;
            const std::string path = FixturePath("load_fault");
            const bool loaded = lib.Load(path.c_str());
            const ComponentFailure& f = lib.LastFailure();
            const bool told = !loaded && !lib.IsLoaded() && lib.FaultCount() == 1 && f.duringLoad &&
                              f.processorFault && f.fault.signal == static_cast<std::uint32_t>(SIGSEGV) &&
                              std::strcmp(f.entry, "load") == 0 && path == lib.GetFileName();
            std::_Exit(told ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}
#endif

}  // namespace
}  // namespace nimla::test
