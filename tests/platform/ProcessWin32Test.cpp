// The Windows processes of the supervisor, against a real child: the test
// helper started through the platform layer, its ends read back as the
// supervisor reads them, its argv and handles checked from inside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

std::string Helper()
{
    std::string path = NIMLA_TEST_HELPER;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Pipe {
    Handle read = kNoHandle;
    Handle write = kNoHandle;
    Pipe() { MakePipe(read, write); }
    ~Pipe()
    {
        ClosePipeEnd(read);
        ClosePipeEnd(write);
    }
};

// Starts the helper in `mode`, the pipe's write end handed down in
// NIMLA_TEST_PIPE, and waits for it with the read end.
ProcessEnd RunHelper(const std::vector<std::string>& args, Pipe* pipe = nullptr, std::string* received = nullptr)
{
    StartOptions options;
    if (pipe != nullptr) {
        options.environment.emplace_back("NIMLA_TEST_PIPE", std::to_string(pipe->write));
        options.inheritedHandles.push_back(pipe->write);
    }
    std::vector<std::string> argv{"helper"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessId child = StartProgram(Helper(), argv, options);
    if (child == -1)
        return ProcessEnd{};
    if (pipe != nullptr)
        ClosePipeEnd(pipe->write);
    return WaitForProcess(child, pipe != nullptr ? pipe->read : kNoHandle,
                          [received](const char* bytes, std::size_t size) {
                              if (received != nullptr)
                                  received->append(bytes, size);
                          });
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls for a file the helper writes once it is ready.
std::string WaitForFile(const std::string& path, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const std::string text = ReadFileText(path);
        if (!text.empty() || GetTickCount64() > deadline)
            return text;
        Sleep(20);
    }
}

// killAfter: a process still running then is ended, so no test leaves one.
bool ProcessEndsWithin(DWORD pid, DWORD timeoutMs, bool killAfter = true)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr)
        return true;  // gone already
    const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    if (!ended && killAfter)
        TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    bool exited;
    int status;        // the exit code the supervisor would end with
    int signal;
    const char* text;  // as the fault log reads it
};

class ProcessEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEnds, ReadAsTheSupervisorReadsThem)
{
    const EndCase& c = GetParam();
    const ProcessEnd end = RunHelper(c.args);
    ASSERT_TRUE(end.started);
    EXPECT_EQ(end.exited, c.exited);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(ProcessEndStatus(end), c.status);
    EXPECT_EQ(ProcessEndText(end), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ProcessEnds,
    ::testing::Values(
        EndCase{"zero", {"exit", "0"}, true, 0, 0, "exit status 0"},
        EndCase{"restart", {"exit", "75"}, true, 75, 0, "exit status 75"},
        EndCase{"minusOne", {"exit", "0xFFFFFFFF"}, true, -1, 0, "exit status -1"},
        EndCase{"accessViolation", {"access-violation"}, false, static_cast<int>(0xC0000005u),
                static_cast<int>(0xC0000005u), "exception 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)"},
        EndCase{"illegalInstruction", {"illegal-instruction"}, false, static_cast<int>(0xC000001Du),
                static_cast<int>(0xC000001Du), "exception 0xC000001D (EXCEPTION_ILLEGAL_INSTRUCTION)"},
        EndCase{"abort", {"abort"}, false, 3, SIGABRT, "SIGABRT (abort(), exit code 3)"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(ProcessSignalName, NamesExceptionsAndAbort)
{
    EXPECT_EQ(SignalName(static_cast<int>(0xC0000005u)), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(SignalName(static_cast<int>(0xC00000FDu)), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_EQ(SignalName(SIGABRT), "SIGABRT");
    EXPECT_EQ(SignalName(static_cast<int>(0xC0001234u)), "exception 0xC0001234");
}

// Each case ends up as the child's argv entry exactly: blanks, quotes,
// backslashes before quotes and at the end, empty texts, and GBK whose
// trail byte is 0x5C (誠 is D5 5C) right before a quote or at the end.
TEST(ProcessArguments, ReachTheChildByteForByte)
{
    const std::vector<std::string> cases = {
        "plain",
        "two words",
        "",
        "tab\there",
        "say \"hi\"",
        "\"",
        "back\\slash",
        "ends with\\",
        "ends\\\\",
        "\\\"",
        "a\\\\\"b c",
        "C:\\Program Files\\Nimla\\",
        "\xD5\x5C",
        "\xD5\x5C\"",
        "\xD5\x5C \xD5\x5C",
        "\xB1\xEA\xB6\xA8 \xB9\xDC\xC0\xED",
        "-1",
    };
    Pipe pipe;
    std::vector<std::string> args{"echo-args", "NIMLA_TEST_PIPE"};
    args.insert(args.end(), cases.begin(), cases.end());
    std::string received;
    const ProcessEnd end = RunHelper(args, &pipe, &received);
    ASSERT_TRUE(end.exited) << ProcessEndText(end);
    ASSERT_EQ(end.status, 0);
    std::vector<std::string> argv;
    for (std::size_t at = 0; at + 4 <= received.size();) {
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(received[at + i])) << (8 * i);
        argv.push_back(received.substr(at + 4, size));
        at += 4 + size;
    }
    std::vector<std::string> expected{"helper", "echo-args", "NIMLA_TEST_PIPE"};
    expected.insert(expected.end(), cases.begin(), cases.end());
    EXPECT_EQ(argv, expected);
}

// The pipe the start names reaches the child, and is no longer inheritable
// there once taken; another handle of ours, not named, does not reach it even
// though it is inheritable (as a library's own handles may be): only the
// start's list is handed down. Each keeps its own inheritance here.
TEST(ProcessHandles, OnlyTheNamedOnesAreInherited)
{
    Pipe kept, other;
    ASSERT_NE(other.write, kNoHandle);
    ASSERT_TRUE(SetHandleInformation(reinterpret_cast<HANDLE>(other.write), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
    testing_support::SetEnv("NIMLA_TEST_OTHER", std::to_string(other.write).c_str());
    std::string report;
    const ProcessEnd end = RunHelper({"handles", "NIMLA_TEST_PIPE", "NIMLA_TEST_OTHER"}, &kept, &report);
    testing_support::UnsetEnv("NIMLA_TEST_OTHER");
    ASSERT_TRUE(end.exited) << ProcessEndText(end);
    ASSERT_EQ(end.status, 0);
    EXPECT_EQ(report, "kept-inheritable=0 kept-variable=gone other-pipe=0");
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(other.write), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, static_cast<DWORD>(HANDLE_FLAG_INHERIT));
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(kept.read), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
}

TEST(ProcessHandles, AHandleNotHandedDownIsNotTaken)
{
    for (const char* value : {"", "12abc", "-5", "0", "99999"}) {
        testing_support::SetEnv("NIMLA_TEST_TAKE", value);
        EXPECT_EQ(TakeInheritedPipe("NIMLA_TEST_TAKE"), kNoHandle) << value;
    }
    // A handle that is ours but no pipe.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    testing_support::SetEnv("NIMLA_TEST_TAKE", std::to_string(reinterpret_cast<std::intptr_t>(event)).c_str());
    EXPECT_EQ(TakeInheritedPipe("NIMLA_TEST_TAKE"), kNoHandle);
    EXPECT_EQ(std::getenv("NIMLA_TEST_TAKE"), nullptr);
    CloseHandle(event);
}

// Far more than a pipe holds, written while the parent waits: the wait
// reads as it goes, so the child is never held up, and nothing is lost.
TEST(ProcessPipe, AWaitReadsMoreThanThePipeHolds)
{
    constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
    Pipe pipe;
    std::string received;
    const ProcessEnd end = RunHelper({"write-bytes", "NIMLA_TEST_PIPE", std::to_string(kSize)}, &pipe, &received);
    ASSERT_TRUE(end.exited) << ProcessEndText(end);
    EXPECT_EQ(end.status, 0);
    ASSERT_EQ(received.size(), kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        ASSERT_EQ(received[i], static_cast<char>(i * 7 + i / 251)) << "at " << i;
}

TEST(ProcessPipe, ReadAvailableDoesNotWaitAndReadToEndStopsAtTheClose)
{
    Pipe pipe;
    EXPECT_EQ(ReadAvailable(pipe.read, 100), "");
    ASSERT_TRUE(WriteAll(pipe.write, "abcdef", 6));
    EXPECT_EQ(ReadAvailable(pipe.read, 4), "abcd");
    ASSERT_TRUE(WriteAll(pipe.write, "gh", 2));
    ClosePipeEnd(pipe.write);
    EXPECT_EQ(ReadToEnd(pipe.read, 100), "efgh");
    EXPECT_EQ(pipe.write, kNoHandle);
}

// The helper starts itself (StartThisProgram) and is then killed outright,
// as the line's program might kill the supervisor: the child started to end
// with it ends too; one started without that survives it.
TEST(ProcessEndWithParent, TheChildDiesWithItsParentOnlyWhenAsked)
{
    const std::string dir = testing_support::MakeTempDirectory("nimla-process-");
    ASSERT_FALSE(dir.empty());
    for (const bool endWithParent : {true, false}) {
        const std::string ready = dir + "\\child-" + (endWithParent ? "1" : "0") + ".pid";
        const testing_support::Child parent =
            testing_support::Spawn(Helper(), {"start-self", ready, endWithParent ? "1" : "0"});
        ASSERT_TRUE(parent.valid());
        const std::string pidText = WaitForFile(ready, 20000);
        ASSERT_FALSE(pidText.empty()) << "the helper did not start its child";
        const DWORD pid = static_cast<DWORD>(std::stoul(pidText));
        EXPECT_FALSE(ProcessEndsWithin(pid, 0, false)) << "the child ended before its parent";
        ASSERT_TRUE(testing_support::KillAndReap(parent));
        if (endWithParent)
            EXPECT_TRUE(ProcessEndsWithin(pid, 10000)) << "the child outlived its parent";
        else
            EXPECT_FALSE(ProcessEndsWithin(pid, 300)) << "a child not asked to end with its parent ended";
    }
    testing_support::RemoveTree(dir);
}

// The roles run in the helper started again as itself; the helper's own
// exit says what RunIsolatedRole returned.
TEST(ProcessIsolatedRole, RunsInAProcessOfItsOwnAndIsKilledPastItsTime)
{
    const std::string dir = testing_support::MakeTempDirectory("nimla-role-");
    ASSERT_FALSE(dir.empty());
    const auto isolate = [](const std::string& role, const std::string& timeout, const std::string& input) {
        return testing_support::WaitExitCode(testing_support::Spawn(Helper(), {"isolate", role, timeout, input}));
    };
    EXPECT_EQ(isolate("succeed", "20000", ""), 0);
    EXPECT_EQ(isolate("refuse", "20000", ""), 1);
    EXPECT_EQ(isolate("fault", "20000", ""), 1);

    // The input arrives whole, more of it than a pipe holds at once (and
    // as long as the helper's own command line can carry).
    const std::string recorded = dir + "\\recorded.txt";
    const std::string text = std::string(20000, 'x') + "\xD5\x5C";
    EXPECT_EQ(isolate("record", "20000", recorded + "|" + text), 0);
    EXPECT_TRUE(ReadFileText(recorded) == text) << "the role was handed " << ReadFileText(recorded).size() << " bytes";

    const std::string hung = dir + "\\hung.pid";
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(isolate("hang", "1500", hung), 1);
    const ULONGLONG took = GetTickCount64() - before;
    EXPECT_GE(took, 1400u);
    EXPECT_LT(took, 15000u);
    const std::string pidText = ReadFileText(hung);
    ASSERT_FALSE(pidText.empty()) << "the hanging role never ran";
    EXPECT_TRUE(ProcessEndsWithin(static_cast<DWORD>(std::stoul(pidText)), 0)) << "the hung role was left running";
    testing_support::RemoveTree(dir);
}

// The role's words alone, without the pipe from a parent, are an ordinary
// command line: nothing is run and the start goes on (here: the test).
TEST(ProcessIsolatedRole, ItsWordsOnACommandLineAreNotARoleStart)
{
    static bool ran = false;
    const IsolatedRole role{"probe", [](const std::string&) { return ran = true; }};
    char program[] = "NimlaCalibManager";
    char word[] = "--nimla-isolated-role";
    char name[] = "probe";
    char* argv[] = {program, word, name, nullptr};
    testing_support::UnsetEnv("NIMLA_ISOLATED_FD");
    ServeIsolatedRole(3, argv, &role, 1);
    Pipe notOurs;
    testing_support::SetEnv("NIMLA_ISOLATED_FD", std::to_string(notOurs.read).c_str());
    WriteAll(notOurs.write, "NISOother", 9);
    ClosePipeEnd(notOurs.write);
    ServeIsolatedRole(3, argv, &role, 1);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace nimla::platform
