/*
 * Runs the library loader end to end against fixture libraries in a directory fixed at build time.
 * A handle goes from OpenLibrary to FindSymbol and back through CloseLibrary; failure shows as a
 * null result, and the reason for a failed open is read from LastLibraryError. The refusal test
 * also writes files of its own, in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"

namespace nimla::platform {
namespace {

const std::string kFixtureDir = NIMLA_FIXTURE_DIR;

TEST(DynamicLibrary, OpensLooksUpAndCloses)
{
    LibraryHandle lib = OpenLibrary((kFixtureDir + "/fixture.cal").c_str());
    ASSERT_NE(lib, nullptr) << LastLibraryError();
    // The casts alone state the signatures, so they must match the fixture's exports; the compiler
    // cannot check them. Both functions are called before CloseLibrary, as their code may be
    // unmapped with the library.
    auto answer = reinterpret_cast<int (*)()>(FindSymbol(lib, "FixtureAnswer"));
    auto add = reinterpret_cast<int (*)(int, int)>(FindSymbol(lib, "FixtureAdd"));
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_EQ(FindSymbol(lib, "NoSuchExport"), nullptr);
    CloseLibrary(lib);
}

TEST(DynamicLibrary, RefusesWhatIsNotALoadableLibrary)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "nimla-dl-test";
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "text.cal").string();
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the open.
    std::ofstream(text) << "this is not a library\n";
    const std::string empty = (dir / "empty.cal").string();
    std::ofstream(empty).close();

    const std::string cases[] = {
        "",
        (dir / "missing.cal").string(),
        text,
        empty,
        dir.string(),
        // Its own import is missing: must fail now, not at the first call.
        kFixtureDir + "/needs_missing.cal",
    };
    for (const std::string& path : cases) {
        LibraryHandle lib = OpenLibrary(path.c_str());
        EXPECT_EQ(lib, nullptr) << path;
        EXPECT_NE(LastLibraryError(), nullptr);
        // Null when the checks hold; releases the handle if a case opened after all.
        CloseLibrary(lib);
    }
    std::filesystem::remove_all(dir);
}

// The complaint is read after further loader calls (the station check prints
// it later): it must still be the text of the failed open.
TEST(DynamicLibrary, LastErrorOutlivesTheLoadersNextCalls)
{
    const std::string missing = kFixtureDir + "/missing-for-error.cal";
    ASSERT_EQ(OpenLibrary(missing.c_str()), nullptr);
    const char* complaint = LastLibraryError();
    // Keeps the bytes as they are now, while complaint keeps the pointer; a later call that
    // overwrote the buffer would make the two differ.
    const std::string copy = complaint;
    LibraryHandle lib = OpenLibrary((kFixtureDir + "/fixture.cal").c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(FindSymbol(lib, "NoSuchExportAnywhere"), nullptr);
    CloseLibrary(lib);
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(std::string(complaint), copy);
}

TEST(DynamicLibrary, NullArgumentsAreHarmless)
{
    EXPECT_EQ(OpenLibrary(nullptr), nullptr);
    EXPECT_EQ(FindSymbol(nullptr, "FixtureAnswer"), nullptr);
    CloseLibrary(nullptr);
    LibraryHandle lib = OpenLibrary((kFixtureDir + "/fixture.cal").c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(FindSymbol(lib, nullptr), nullptr);
    CloseLibrary(lib);
}

}  // namespace
}  // namespace nimla::platform
