// A library load under the error mode that turns the system's dialogs (a
// missing or damaged import, a drive with no disk) into a failed load, and
// the caller's own mode back afterwards, whatever it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/DynamicLibrary.h"

namespace nimla::platform {
namespace {

const std::string kFixtureDir = NIMLA_FIXTURE_DIR;
constexpr UINT kQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

TEST(DynamicLibraryErrorMode, QuietDuringTheLoadAndTheCallersModeAfter)
{
    const UINT original = GetErrorMode();
    for (const UINT before : {0u, static_cast<UINT>(SEM_NOGPFAULTERRORBOX), kQuiet}) {
        SetErrorMode(before);
        LibraryHandle lib = OpenLibrary((kFixtureDir + "/error_mode.cal").c_str());
        ASSERT_NE(lib, nullptr) << LastLibraryError();
        const auto modeAtLoad = reinterpret_cast<unsigned (*)()>(FindSymbol(lib, "FixtureErrorModeAtLoad"));
        ASSERT_NE(modeAtLoad, nullptr);
        const UINT during = modeAtLoad();
        EXPECT_EQ(during & kQuiet, kQuiet) << "mode before 0x" << std::hex << before;
        // The caller's own bits stay in force while the library loads.
        EXPECT_EQ(during & before, before) << "mode before 0x" << std::hex << before;
        EXPECT_EQ(GetErrorMode(), before);
        CloseLibrary(lib);
    }
    // A load that fails gives the mode back as well.
    SetErrorMode(0);
    EXPECT_EQ(OpenLibrary((kFixtureDir + "/needs_missing.cal").c_str()), nullptr);
    EXPECT_EQ(OpenLibrary((kFixtureDir + "/no-such-library.cal").c_str()), nullptr);
    EXPECT_EQ(GetErrorMode(), 0u);
    SetErrorMode(original);
}

}  // namespace
}  // namespace nimla::platform
