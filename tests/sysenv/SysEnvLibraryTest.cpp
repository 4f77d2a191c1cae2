// The binding against real libraries: every cut point of the name list, the
// variant's file, the system directory, Unload, and a process that ends
// because the library cannot be loaded.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/Gbk.h"
#include "tests/sysenv/SysEnvTestSupport.h"


namespace nimla::testing {
namespace {

using sysenv::Entry;
using sysenv::Position;

// The fill byte for argument buffers. It differs from the 'E' that starts a fixture mark, so a
// marked buffer can't pass for an untouched one.
constexpr char kSentinel = '\x5A';
constexpr std::size_t kBufferSize = 64;

// Brings the three result types to one, so that operations with different signatures fit behind a
// single function pointer. `kind` says which of i, f and t holds the answer; the other two keep
// their defaults.
struct Outcome {
    enum class Kind { Int, Float, Text } kind;
    std::int32_t i = 0;
    float f = 0;
    const char* t = nullptr;
    bool markable = false;  // the entry takes an argument it may write through
};

// Chosen at compile time by exact parameter type. Every pointer the library may write through gets
// the test's buffer, a const char* gets a literal instead, and any type not named here gets its
// zero value.
template <typename A>
A ArgumentFor(char* target)
{
    if constexpr (std::is_same_v<A, sysenv::V>)
        return reinterpret_cast<sysenv::V>(target);
    else if constexpr (std::is_same_v<A, char*> || std::is_same_v<A, void*>)
        return target;
    else if constexpr (std::is_same_v<A, const char*>)
        return "COM6,9600,NONE,8,1";
    else if constexpr (std::is_same_v<A, char>)
        return ',';
    else
        return A{};
}

// R and A are deduced from the member pointer, so one template serves every signature in the list.
// With an empty parameter list the pack expands to nothing and `target` goes unused.
template <typename R, typename... A>
Outcome Invoke(R (SysEnvLibrary::*operation)(A...), [[maybe_unused]] char* target)
{
    Outcome o{};
    // A fold over || gives false for an empty pack, so an operation without parameters is never
    // expected to leave a mark.
    o.markable = ((std::is_same_v<A, sysenv::V> || std::is_same_v<A, char*> || std::is_same_v<A, void*>) || ...);
    R r = (SysEnvLibrary::Instance().*operation)(ArgumentFor<A>(target)...);
    if constexpr (std::is_same_v<R, float>) {
        o.kind = Outcome::Kind::Float;
        o.f = r;
    } else if constexpr (std::is_same_v<R, const char*>) {
        o.kind = Outcome::Kind::Text;
        o.t = r;
    } else {
        o.kind = Outcome::Kind::Int;
        o.i = r;
    }
    return o;
}

// `position` is the entry's index in sysenv::kNames, and also the number the fixture builds its
// answer, mark and call count from.
struct Forwarder {
    std::size_t position;
    const char* name;
    Outcome (*call)(char* target);
};

// Every forwarding operation, straight from the list.
const std::vector<Forwarder>& Forwarders()
{
    // Built once, on first use. The lambdas capture nothing, which is what lets them convert to
    // the plain function pointer in Forwarder.
    static const std::vector<Forwarder> all = {
#define NIMLA_TEST_FORWARDER(name, argc, result, ...)                  \
    NIMLA_SYSENV_IF_FORWARDED(result, {Position(Entry::name), #name,   \
                                       [](char* t) { return Invoke(&SysEnvLibrary::name, t); }},)
        NIMLA_SYSENV_NAMES(NIMLA_TEST_FORWARDER)
#undef NIMLA_TEST_FORWARDER
    };
    return all;
}

bool AllSentinel(const std::array<char, kBufferSize>& buffer)
{
    for (char c : buffer)
        if (c != kSentinel)
            return false;
    return true;
}

// Calls every forwarding operation; entries before `firstMissing` must reach
// the library (its answer, its mark, one call), the rest must not.
void ExpectEntries(std::size_t firstMissing, FixtureControl* control)
{
    for (const Forwarder& f : Forwarders()) {
        SCOPED_TRACE(f.name);
        // A fresh buffer for each entry, so a mark left by one can't satisfy the check of the
        // next. The library is told its address, which is dead once the iteration ends; callers
        // therefore set the target back to null afterwards.
        std::array<char, kBufferSize> buffer;
        buffer.fill(kSentinel);
        if (control != nullptr)
            control->SetTarget(buffer.data());
        // Calls are compared as a difference, because the same loaded library may already have
        // counted some.
        const int callsBefore = control != nullptr ? control->Calls(f.position) : 0;
        const Outcome o = f.call(buffer.data());
        // With firstMissing = 3, positions 0 to 2 must answer from the library and 3 onwards must
        // give the fallback. 0 means nothing is resolved, the only value that goes with a null
        // control.
        const bool resolved = f.position < firstMissing;
        if (resolved) {
            // Position 12 answers 7012. Numbers this small are exact in a float, so the Float case
            // can compare for equality.
            const int expected = 7000 + static_cast<int>(f.position);
            switch (o.kind) {
            case Outcome::Kind::Int: EXPECT_EQ(o.i, expected); break;
            case Outcome::Kind::Float: EXPECT_EQ(o.f, static_cast<float>(expected)); break;
            case Outcome::Kind::Text: EXPECT_STREQ(o.t, "FixtureText"); break;
            }
            if (o.markable) {
                char mark[8];
                // Position 12 gives "E012". The mark proves that the buffer's address came through
                // the binding unchanged.
                std::snprintf(mark, sizeof mark, "E%03u", static_cast<unsigned>(f.position));
                EXPECT_STREQ(buffer.data(), mark);
            }
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->Calls(f.position), callsBefore + 1);
        } else {
            switch (o.kind) {
            case Outcome::Kind::Int: EXPECT_EQ(o.i, -1000); break;
            case Outcome::Kind::Float: EXPECT_EQ(o.f, -1000.0f); break;
            case Outcome::Kind::Text: EXPECT_STREQ(o.t, "No This Funciont"); break;
            }
            // A missing entry must return its fallback without writing through its argument.
            EXPECT_TRUE(AllSentinel(buffer));
            if (control != nullptr) {
                EXPECT_EQ(control->Calls(f.position), callsBefore);
            }
        }
    }
}

TEST(SysEnvNames, ForwardersCoverEveryNameButTheUnforwardedOne)
{
    // Together with the loop, this shows that the one name left out is GetSysEnvStrSize and that
    // the list's order matches kNames.
    EXPECT_EQ(Forwarders().size(), sysenv::kEntryCount - 1);
    for (const Forwarder& f : Forwarders()) {
        EXPECT_STREQ(f.name, sysenv::kNames[f.position]);
        EXPECT_NE(f.position, Position(Entry::GetSysEnvStrSize));
    }
}

// p = 0..175: the library lacks the name at p; p = 176: it has them all.
class SysEnvCutPoint : public SysEnvTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SysEnvCutPoint, LoadStopsAtFirstMissingNameAndUnloadClearsAll)
{
    const std::size_t p = GetParam();
    const bool full = p == sysenv::kEntryCount;
    const std::string dir = full ? FullDir() : CutDir(p);
    UseSystemDir(dir);

    const std::int32_t code = lib.Load(1);
    // Position 0 missing gives -2, position 175 gives -177. The cast comes before the minus
    // because p is unsigned and would wrap. A library cut short still counts as loaded.
    EXPECT_EQ(code, full ? 1 : -static_cast<std::int32_t>(p) - 2);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(lib.IsLoaded());
    {
        // Opened after Load to reach the copy the binding holds. The block closes this second
        // handle before Unload, so it doesn't keep the library open past that point.
        FixtureControl control(dir);
        ASSERT_TRUE(control.Ok());
        ExpectEntries(p, &control);
        control.SetTarget(nullptr);
    }
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    ExpectEntries(0, nullptr);
}

// Range leaves out its end, so the + 1 brings in p = kEntryCount, the complete library.
INSTANTIATE_TEST_SUITE_P(EveryPosition, SysEnvCutPoint, ::testing::Range<std::size_t>(0, sysenv::kEntryCount + 1));

TEST_F(SysEnvTest, UnloadBeforeLoadAndTwiceLeavesEveryEntryMissing)
{
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    ExpectEntries(0, nullptr);
    EXPECT_STREQ(lib.GetLangueString("举升器升"), "No This Funciont");

    UseSystemDir(FullDir());
    ASSERT_EQ(lib.Load(1), 1);
    lib.Unload();
    // The second call finds nothing loaded and must change nothing.
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    ExpectEntries(0, nullptr);
}

TEST_F(SysEnvTest, VariantPicksTheFile)
{
    // Each file name holds a different cut library, so Load's code tells
    // which file was opened.
    TempDir dir;
    // A library cut at c makes Load return -c - 2, so SysENV4b.dll, cut at 2, is recognised by -4.
    const struct {
        const char* file;
        std::size_t cut;
    } files[] = {{"SysENV.dll", 0}, {"SysENV2b.dll", 1}, {"SysENV4b.dll", 2}, {"SysENV8b.dll", 3}, {"SysENV16b.dll", 4}};
    for (const auto& f : files)
        std::filesystem::copy_file(CutDir(f.cut) + "/SysENV.dll", dir.File(f.file));
    UseSystemDir(dir.Path());

    // Only 2, 4, 8 and 16 have a file of their own; the other variants tried, zero and negative
    // included, fall back to SysENV.dll.
    const struct {
        std::int32_t variant;
        std::int32_t code;
    } cases[] = {{1, -2}, {3, -2}, {0, -2}, {-2, -2}, {32, -2}, {2, -3}, {4, -4}, {8, -5}, {16, -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(lib.Load(c.variant), c.code);
        lib.Unload();
    }
}

TEST_F(SysEnvTest, SecondLoadReplacesTheFirstLibrary)
{
    UseSystemDir(CutDir(10));
    ASSERT_EQ(lib.Load(1), -12);
    UseSystemDir(CutDir(3));
    // No Unload comes between the two loads. Positions 3 to 9 were resolved by the first library
    // and must be missing now, so a pointer left over from it would show up below.
    ASSERT_EQ(lib.Load(1), -5);
    FixtureControl control(CutDir(3));
    ASSERT_TRUE(control.Ok());
    ExpectEntries(3, &control);
    control.SetTarget(nullptr);
}

TEST_F(SysEnvTest, UnusableSystemDirectoryGivesMinus1000AndKeepsState)
{
    UseSystemDir(FullDir());
    ASSERT_EQ(lib.Load(1), 1);
    // 250 characters + "/SysENV.dll" do not fit the station's 260-byte path.
    UseSystemDir("/" + std::string(249, 'd'));
    // The failed Load must leave the earlier library in place, with every entry still forwarding
    // to it.
    EXPECT_EQ(lib.Load(1), -1000);
    EXPECT_TRUE(lib.IsLoaded());
    FixtureControl control(FullDir());
    ASSERT_TRUE(control.Ok());
    ExpectEntries(sysenv::kEntryCount, &control);
    control.SetTarget(nullptr);
}

// Runs the failure child with NIMLA_SYSTEM_DIR = dir; returns how it ended
// and what it wrote to stderr.
testing_support::ExitStatus RunChild(const std::string& dir, std::vector<std::string> args,
                                     std::string* stderrText)
{
    TempDir out;
    const std::string errPath = out.File("stderr.txt");
    // The child inherits the setting; this process gets its own back after.
    const char* old = std::getenv("NIMLA_SYSTEM_DIR");
    // Copied, because changing the environment may invalidate the pointer getenv returned.
    const std::string saved = old != nullptr ? old : "";
    testing_support::SetEnv("NIMLA_SYSTEM_DIR", dir.c_str());
    const testing_support::Child child = testing_support::Spawn(NIMLA_SYSENV_CHILD, args, errPath);
    // Restored before the child is checked, so the early return can't leave the setting behind. A
    // variable that was unset is removed again, not set to empty.
    if (old != nullptr)
        testing_support::SetEnv("NIMLA_SYSTEM_DIR", saved.c_str());
    else
        testing_support::UnsetEnv("NIMLA_SYSTEM_DIR");
    if (!child.valid())
        return {};
    // Waiting first means the child has finished writing stderr before the file is read.
    const testing_support::ExitStatus status = testing_support::WaitExit(child);
    std::ifstream in(errPath, std::ios::binary);
    *stderrText = std::string(std::istreambuf_iterator<char>(in), {});
    return status;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as written. A file that can't be opened reads as an empty
    // string, which then fails the caller's comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SysEnvLoadFailure, ReportsTheMessageAndEndsWithExitCodeMinus1)
{
    TempDir empty;
    TempDir notALibrary;
    notALibrary.Write("SysENV.dll", "this is not a shared library\n");
    // Two ways to fail, a missing file and a file that is no library, must end alike.
    for (const std::string& dir : {empty.Path(), notALibrary.Path()}) {
        SCOPED_TRACE(dir);
        TempDir out;
        std::string err;
        const testing_support::ExitStatus status = RunChild(dir, {"record", out.File("message.txt")}, &err);
        ASSERT_TRUE(status.exited);
        EXPECT_EQ(status.code, 255);  // exit(-1)
        // The recorded message is compared byte for byte with the literal, with no conversion,
        // unlike the default reporter's output in the next test.
        EXPECT_EQ(ReadAll(out.File("message.txt")), std::string("系统库不存在或者版本错误!"));
    }
}

TEST(SysEnvLoadFailure, DefaultReporterWritesUtf8ToStderr)
{
    TempDir empty;
    std::string err;
    const testing_support::ExitStatus status = RunChild(empty.Path(), {"default"}, &err);
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, 255);
    // Searched for, not compared whole, so other text on stderr does no harm.
    EXPECT_NE(err.find(platform::GbkToUtf8("系统库不存在或者版本错误!")), std::string::npos) << err;
}

}  // namespace
}  // namespace nimla::testing
