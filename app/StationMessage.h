#pragma once
#include <cstddef>
#include <cstdint>

// The station's message channel: how other programs on the test line reach the
// running manager (the window messages of a Windows station, such as the tool
// message 0x46E, and the request of a second instance to bring the running one
// forward).
//
// Transport: a Unix-domain stream socket at
//     <runtime directory>/<executable base name>.sock
// where the runtime directory is $XDG_RUNTIME_DIR (when it is a directory owned
// by the user) or /tmp/nimla-<uid> (created 0700). The socket itself is
// owner-only, and the manager checks the connecting process's user id on every
// connection (SO_PEERCRED): a peer of another user is dropped unread.
//
// A connection carries zero or more frames, back to back. Every frame is
// exactly 32 bytes, all integers little-endian:
//
//     offset size  field
//          0    4  magic      the bytes 'N' 'M' 'S' 'G' (4E 4D 53 47)
//          4    2  version    1
//          6    2  kind       1 = activate, 2 = window message
//          8    4  message    uint32 message number (0x46E = tool message)
//         12    4  reserved   0
//         16    8  wParam     int64, two's complement
//         24    8  lParam     int64, two's complement
//
// An activate frame carries message, wParam and lParam 0. Nothing is answered:
// the sender writes its frames and closes. The manager reads whole frames only;
// the first frame that is not exactly as above (wrong magic, version, kind, a
// nonzero reserved field, an activate frame with a payload) ends the
// connection, and that frame and everything after it are ignored. A
// connection that sends no whole frame for 2 seconds is closed.
//
// A window message is handed to the main window's message handler on the
// user-interface thread, as a posted window message would be; wParam and lParam
// become the platform's pointer-sized integers (a 32-bit build keeps the low 32
// bits, as a 32-bit window message does). The handler decides which message
// numbers mean anything; all others are ignored there.
//
// Sender built into the program:
//     NimlaCalibManager --post-message <message> <wParam> <lParam>
// numbers in decimal (optional sign) or 0x hexadecimal (a 64-bit pattern).
// Exit 0: delivered to the running instance; 1: no instance runs (a line on
// standard error); 2: the arguments are malformed (a usage line).
//
// This file knows no toolkit: the decoder is a pure function over bytes.

namespace nimla {

enum class StationMessageKind : std::uint16_t {
    Activate = 1,
    WindowMessage = 2,
};

struct StationMessage {
    StationMessageKind kind = StationMessageKind::Activate;
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
};

inline constexpr std::size_t kStationFrameSize = 32;
inline constexpr std::uint16_t kStationFrameVersion = 1;
inline constexpr unsigned char kStationFrameMagic[4] = {'N', 'M', 'S', 'G'};

// The tool message of the station's programs (first private message + 110).
inline constexpr std::uint32_t kToolMessage = 0x46E;

// Writes one frame for msg into out (kStationFrameSize bytes). Returns false and
// writes nothing when msg cannot be framed (an unknown kind, an activate with a
// payload): the encoder never produces what the decoder would refuse.
bool EncodeStationMessage(const StationMessage& msg, unsigned char* out);

// Decodes exactly one frame. False for anything but one well-formed frame of
// exactly kStationFrameSize bytes; *out is written only on success.
bool DecodeStationMessage(const unsigned char* data, std::size_t size, StationMessage* out);

}  // namespace nimla
