#include "platform/InstanceMark.h"

#include <windows.h>

#include <cstdint>

// The mark is a named semaphore: the kernel closes a dead holder's handle, so
// a killed instance leaves no stale mark. A kernel handle's value always fits
// in 32 bits (a rule of the kernel, so that 32- and 64-bit processes can share
// them), which lets it live in the int the class keeps.

namespace nimla::platform {

namespace {
HANDLE ToHandle(int value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }
int FromHandle(HANDLE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }
}  // namespace

std::string InstanceMark::RuntimeDirectory(const std::string&)
{
    char temp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp)
        return std::string();
    std::string dir(temp, n);
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    dir += "\\nimla";
    if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::string();
    return dir;
}

InstanceMark::State InstanceMark::Acquire(const std::string& name)
{
    if (fd_ >= 0)
        return State::Acquired;
    // A backslash would make the name a path in the object namespace; a
    // slash is refused as on Linux, where the name becomes a file name.
    if (name.empty() || name.find_first_of("\\/") != std::string::npos || name.size() >= MAX_PATH)
        return State::Unavailable;
    HANDLE mark = CreateSemaphoreA(nullptr, 1, 1, name.c_str());
    const DWORD error = GetLastError();
    if (mark == nullptr)
        return error == ERROR_ACCESS_DENIED ? State::AlreadyHeld : State::Unavailable;
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mark);
        return State::AlreadyHeld;
    }
    fd_ = FromHandle(mark);
    return State::Acquired;
}

void InstanceMark::Release()
{
    if (fd_ >= 0) {
        CloseHandle(ToHandle(fd_));
        fd_ = -1;
    }
}

InstanceMark::~InstanceMark()
{
    Release();
}

}  // namespace nimla::platform
