// On Windows the local channel's peer is told from a named pipe's client.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/PeerCredentials.h"

namespace nimla::platform {
namespace {

// Windows handles carry only 32 significant bits, even in 64-bit processes, so narrowing to the
// int that PeerIsCurrentUser takes loses nothing.
int AsInt(HANDLE h)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(h));
}

TEST(PeerCredentialsPipe, SameUserClientNoClientAndNotAPipe)
{
    // The process id keeps the pipe names of test runs side by side apart.
    const std::string name = "\\\\.\\pipe\\nimla-peer-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0,
                                     nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(PeerIsCurrentUser(AsInt(server))) << "no client yet";

    HANDLE client = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // The client has already opened the pipe, so this call normally returns FALSE with
    // ERROR_PIPE_CONNECTED, which counts as success; with no client, a PIPE_WAIT pipe would block
    // here.
    const BOOL connected = ConnectNamedPipe(server, nullptr);
    ASSERT_TRUE(connected || GetLastError() == ERROR_PIPE_CONNECTED);
    EXPECT_TRUE(PeerIsCurrentUser(AsInt(server)));
    CloseHandle(client);
    CloseHandle(server);
    // Checked before the next CreateFileA, which could be given the same handle value again.
    EXPECT_FALSE(PeerIsCurrentUser(AsInt(server))) << "closed";

    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(PeerIsCurrentUser(AsInt(file))) << "a file is no pipe";
    CloseHandle(file);
    // INVALID_HANDLE_VALUE passed through AsInt would also be -1.
    EXPECT_FALSE(PeerIsCurrentUser(-1));
}

}  // namespace
}  // namespace nimla::platform
