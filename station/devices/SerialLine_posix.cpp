/*
 * Drives a serial line through termios and non-blocking descriptor calls. Open checks the
 * settings, puts the device into raw mode and stores the descriptor only when that has worked, so
 * a failed Open leaves the object closed. WriteLine loops until the whole line is out, pausing in
 * poll when the device takes no more. ReadSome waits in poll, then hands what came to KeepPending;
 * Open, Close and DiscardInput empty pending_ so that no bytes of an earlier exchange reach the
 * next one.
 */
#include "station/devices/SerialLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace nimla::station {

namespace {

int FdOf(std::intptr_t device) { return static_cast<int>(device); }

// termios takes speeds as constants, not as numbers; for a rate outside the table out stays as it
// was and Open stops before touching the device.
bool BaudConstant(int baud, speed_t& out)
{
    struct Entry {
        int baud;
        speed_t constant;
    };
    static constexpr Entry kRates[] = {
        {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
    };
    for (const Entry& e : kRates)
        if (e.baud == baud) {
            out = e.constant;
            return true;
        }
    return false;
}

}  // namespace

bool SerialLine::Open(const std::string& devicePath, int baud, int dataBits, int stopBits,
                      const std::string& parity, std::string& error)
{
    Close();
    Parity parityKind = Parity::None;
    speed_t speed = 0;
    if (!CheckSettings(baud, dataBits, stopBits, parity, parityKind, error) || !BaudConstant(baud, speed))
        return false;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The index needs dataBits from 5 to 8, so CheckSettings must run first: 8 - 5 = 3 picks CS8.
    const tcflag_t size = kSizes[dataBits - 5];
    const tcflag_t parityFlags = parityKind == Parity::None   ? 0
                                 : parityKind == Parity::Even ? PARENB
                                                              : PARENB | PARODD;

    // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps open from waiting for a carrier and later reads and writes from blocking.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + devicePath + ": " + std::strerror(errno);
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        error = devicePath + " is not a serial device: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    // The size is a field of several bits, so the old value must be cleared before the new one is
    // OR-ed in.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    // CLOCAL ignores the modem control lines; without CREAD nothing would be received.
    tio.c_cflag |= size | parityFlags | CLOCAL | CREAD;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With both at zero a read returns at once; the waiting is left to poll in ReadSome.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = "cannot set up " + devicePath + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Must be set before DiscardInput, which leaves the device alone while the port counts as
    // closed.
    device_ = fd;
    pending_.clear();
    DiscardInput();
    return true;
}

void SerialLine::Close()
{
    if (IsOpen())
        ::close(FdOf(device_));
    device_ = kClosed;
    pending_.clear();
}

void SerialLine::DiscardInput()
{
    pending_.clear();
    if (!IsOpen())
        return;
    ::tcflush(FdOf(device_), TCIFLUSH);
    char sink[256];
    while (::read(FdOf(device_), sink, sizeof sink) > 0) {
    }
}

bool SerialLine::WriteLine(const std::string& line, std::string& error)
{
    if (!IsOpen()) {
        error = "the port is not open";
        return false;
    }
    const std::string data = line + "\n";
    std::size_t done = 0;
    // Counted over the whole line, not reset by progress: 49 waits of 10 ms, about half a second,
    // and the 50th stall fails.
    int stalls = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(FdOf(device_), data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls < 50) {
            pollfd p{FdOf(device_), POLLOUT, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        error = std::string("cannot write to the port: ") + (n < 0 ? std::strerror(errno) : "no progress");
        return false;
    }
    return true;
}

SerialLine::Received SerialLine::ReadSome(int waitMs)
{
    pollfd p{FdOf(device_), POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    // A signal that interrupts the wait counts as nothing received, not as a lost line.
    if (ready < 0)
        return errno == EINTR ? Received::Nothing : Received::HungUp;
    if (ready == 0)
        return Received::Nothing;
    char buffer[256];
    const ssize_t n = ::read(FdOf(device_), buffer, sizeof buffer);
    if (n > 0) {
        KeepPending(buffer, static_cast<std::size_t>(n));
        return Received::Data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Received::Nothing;
    // Read of 0 with POLLHUP, or EIO: the other end of the line is gone.
    if ((p.revents & (POLLHUP | POLLERR)) != 0 || n < 0)
        return Received::HungUp;
    return Received::Nothing;
}

}  // namespace nimla::station
