#pragma once
#include <string>

// The single-instance mark. On Linux an flock()ed file in the user's runtime
// directory: the kernel drops the lock when the holder dies, so a killed
// instance never leaves a stale mark behind.

namespace nimla::platform {

class InstanceMark {
public:
    enum class State {
        Acquired,     // this process holds the mark
        AlreadyHeld,  // another live process holds it
        Unavailable,  // the mark could not be made at all: go on without it
    };

    InstanceMark() = default;
    ~InstanceMark();
    InstanceMark(const InstanceMark&) = delete;
    InstanceMark& operator=(const InstanceMark&) = delete;

    // name: the executable's base name. Kept until Release or destruction.
    State Acquire(const std::string& name);
    void Release();

    // The directory that holds per-user runtime files (marks, sockets) of a
    // program of this base name; "" when there is no private one (on Linux:
    // platform/RuntimeDirectory.h, ChooseRuntimeDirectory).
    static std::string RuntimeDirectory(const std::string& baseName);

private:
    int fd_ = -1;
};

}  // namespace nimla::platform
