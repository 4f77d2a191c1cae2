#include "station/devices/SerialLine.h"

#include <windows.h>

// The comm API: CreateFileA on "\\.\COMn", the settings through a DCB, and
// every read and write bounded by comm timeouts set for the time that is left,
// so a device that never answers costs at most the caller's deadline.

namespace nimla::station {

namespace {

constexpr DWORD kWriteDeadlineMs = 1000;

HANDLE HandleOf(std::intptr_t device) { return reinterpret_cast<HANDLE>(device); }

std::string SystemError(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such port";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return "the port is in use or not ours";
    case ERROR_NOT_READY:
        return "the device has gone away";
    default:
        return "system error " + std::to_string(code);
    }
}

// ReadIntervalTimeout and the multiplier at MAXDWORD with a constant: ReadFile
// comes back as soon as one byte is there, or after the constant with none.
// MAXDWORD with both zero: whatever is there now, without waiting.
bool SetReadWait(HANDLE port, DWORD waitMs)
{
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = waitMs == 0 ? 0 : MAXDWORD;
    t.ReadTotalTimeoutConstant = waitMs;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = kWriteDeadlineMs;
    return SetCommTimeouts(port, &t) != 0;
}

}  // namespace

bool SerialLine::Open(const std::string& devicePath, int baud, int dataBits, int stopBits,
                      const std::string& parity, std::string& error)
{
    Close();
    Parity parityKind = Parity::None;
    if (!CheckSettings(baud, dataBits, stopBits, parity, parityKind, error))
        return false;

    HANDLE port = CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        error = "cannot open " + devicePath + ": " + SystemError(GetLastError());
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) {
        error = devicePath + " is not a serial device: " + SystemError(GetLastError());
        CloseHandle(port);
        return false;
    }
    // Raw bytes, no flow control of either kind: the bench lines carry
    // request and answer lines only.
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.StopBits = stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.Parity = parityKind == Parity::None ? NOPARITY : parityKind == Parity::Even ? EVENPARITY : ODDPARITY;
    dcb.fParity = parityKind == Parity::None ? FALSE : TRUE;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(port, &dcb) || !SetReadWait(port, 0)) {
        error = "cannot set up " + devicePath + ": " + SystemError(GetLastError());
        CloseHandle(port);
        return false;
    }
    device_ = reinterpret_cast<std::intptr_t>(port);
    pending_.clear();
    DiscardInput();
    return true;
}

void SerialLine::Close()
{
    if (IsOpen())
        CloseHandle(HandleOf(device_));
    device_ = kClosed;
    pending_.clear();
}

void SerialLine::DiscardInput()
{
    pending_.clear();
    if (!IsOpen())
        return;
    HANDLE port = HandleOf(device_);
    PurgeComm(port, PURGE_RXCLEAR);
    if (!SetReadWait(port, 0))
        return;
    char sink[256];
    DWORD n = 0;
    while (ReadFile(port, sink, sizeof sink, &n, nullptr) && n > 0) {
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
    while (done < data.size()) {
        DWORD n = 0;
        if (!WriteFile(HandleOf(device_), data.data() + done, static_cast<DWORD>(data.size() - done), &n,
                       nullptr)) {
            error = "cannot write to the port: " + SystemError(GetLastError());
            return false;
        }
        // Nothing taken within the write deadline: the line is stuck.
        if (n == 0) {
            error = "cannot write to the port: no progress";
            return false;
        }
        done += n;
    }
    return true;
}

SerialLine::Received SerialLine::ReadSome(int waitMs)
{
    HANDLE port = HandleOf(device_);
    if (!SetReadWait(port, static_cast<DWORD>(waitMs)))
        return Received::HungUp;
    const DWORD start = GetTickCount();
    char buffer[256];
    DWORD n = 0;
    if (!ReadFile(port, buffer, sizeof buffer, &n, nullptr))
        return Received::HungUp;
    if (n > 0) {
        KeepPending(buffer, n);
        return Received::Data;
    }
    // Came back early with nothing: never spin on a port that does so.
    if (GetTickCount() - start < static_cast<DWORD>(waitMs))
        Sleep(1);
    return Received::Nothing;
}

}  // namespace nimla::station
