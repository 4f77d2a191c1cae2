#pragma once
#include <cstdint>
#include <string>

// One serial line (termios on Linux, the comm API on Windows): raw 8-bit
// bytes, the baud rate, data bits, stop bits and parity of the station's
// settings. Every read is bounded
// by a deadline, so a device that never answers (or a bench simulator that has
// gone away) costs at most that long and is reported, never waited on forever.

namespace nimla::station {

class SerialLine {
public:
    enum class ReadResult { Line, Timeout, HungUp };

    SerialLine() = default;
    ~SerialLine() { Close(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // parity: "NONE", "ODD", "EVEN" (or N, O, E; any letter case).
    bool Open(const std::string& devicePath, int baud, int dataBits, int stopBits, const std::string& parity,
              std::string& error);
    void Close();
    bool IsOpen() const { return device_ != kClosed; }

    // Drops whatever the device sent that nobody asked for.
    void DiscardInput();
    bool WriteLine(const std::string& line, std::string& error);
    // One line without its end (LF, an optional CR before it is dropped).
    ReadResult ReadLine(std::string& line, int timeoutMs);

private:
    enum class Parity { None, Even, Odd };
    // What both systems refuse alike, with the same sentences.
    static bool CheckSettings(int baud, int dataBits, int stopBits, const std::string& parity, Parity& out,
                              std::string& error);
    // Moves the first whole line out of pending_.
    bool TakePendingLine(std::string& line);
    void KeepPending(const char* data, std::size_t size);
    // Waits at most waitMs for bytes and keeps what came; the system's part
    // of ReadLine.
    enum class Received { Data, Nothing, HungUp };
    Received ReadSome(int waitMs);

    // The file descriptor on Linux, the HANDLE on Windows; -1 is closed on
    // both (INVALID_HANDLE_VALUE is -1 too).
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t device_ = kClosed;
    std::string pending_;
};

}  // namespace nimla::station
