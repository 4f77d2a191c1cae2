#pragma once
#include <cstddef>
#include <string>

// Linux only: where a user's marks and the message socket may live, and the
// socket file's own place. Any local user can make a directory under /tmp,
// or a file where our socket would go: a directory is used only when it is
// ours and private, and only a socket nobody answers on is ever replaced.

namespace nimla::platform {

enum class RuntimeDirectoryVerdict {
    Usable,
    Missing,
    NotADirectory,
    SymbolicLink,   // never followed: the link's target is someone's choice
    ForeignOwner,
    NotPrivate,     // mode other than 0700 (read-only included)
    TooLong,        // a socket of the longest name would not fit its address
};

// lstat()s dir: a directory, not a link, owned by this user, mode exactly
// 0700, and short enough that dir + "/" + a name of nameLength bytes fits a
// Unix socket address.
RuntimeDirectoryVerdict CheckRuntimeDirectory(const std::string& dir, std::size_t nameLength);

// A sentence for a verdict, for messages.
const char* DescribeVerdict(RuntimeDirectoryVerdict verdict);

// The first usable of: XDG_RUNTIME_DIR; $TMPDIR (or /tmp) /nimla-<uid>;
// $HOME/.nimla-runtime. The last two are made (0700) when missing. "" when
// none is usable; then *why (when given) says what was wrong with each.
std::string ChooseRuntimeDirectory(std::size_t nameLength, std::string* why = nullptr);

enum class SocketPlace {
    Free,          // nothing there
    StaleSocket,   // a socket nobody answers on: removed, the place is free
    LiveSocket,    // somebody listens there
    OtherFile,     // not a socket (a file, a directory, a link): never touched
    Unknown,       // could not be told
};

// Looks at the socket's path and removes only a stale socket.
SocketPlace ClearSocketPlace(const std::string& path);

}  // namespace nimla::platform
