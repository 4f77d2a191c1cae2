#include "platform/PeerCredentials.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Windows has no credentials on a socket. The local channel's analogue is the
// server end of a named pipe: the kernel knows the client's process, and that
// process's token names its user. socketFd is then the pipe handle's value (a
// kernel handle always fits in 32 bits). Anything else cannot be told apart
// and gives false.

namespace nimla::platform {

namespace {

// The user SID of a token, or an empty buffer.
std::vector<unsigned char> TokenUser(HANDLE token)
{
    DWORD needed = 0;
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<unsigned char> buffer(needed);
    if (!GetTokenInformation(token, ::TokenUser, buffer.data(), needed, &needed))
        return {};
    return buffer;
}

std::vector<unsigned char> UserOfProcess(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::vector<unsigned char> user = TokenUser(token);
    CloseHandle(token);
    return user;
}

}  // namespace

bool PeerIsCurrentUser(int socketFd)
{
    if (socketFd < 0)
        return false;
    HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(socketFd));
    if (GetFileType(pipe) != FILE_TYPE_PIPE)
        return false;
    ULONG clientId = 0;
    if (!GetNamedPipeClientProcessId(pipe, &clientId) || clientId == 0)
        return false;
    HANDLE client = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, clientId);
    if (client == nullptr)
        return false;
    const std::vector<unsigned char> theirs = UserOfProcess(client);
    CloseHandle(client);
    const std::vector<unsigned char> ours = UserOfProcess(GetCurrentProcess());
    if (theirs.empty() || ours.empty())
        return false;
    PSID theirSid = reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid;
    PSID ourSid = reinterpret_cast<const TOKEN_USER*>(ours.data())->User.Sid;
    return EqualSid(theirSid, ourSid) != 0;
}

}  // namespace nimla::platform
