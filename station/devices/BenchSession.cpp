/*
 * Turns each bench call into a one-line request over the DeviceLink and holds one mutex for the
 * whole exchange, so calls from two threads cannot mix their requests and answers. Until Start has
 * succeeded, Zero and ReadValues return 0.
 */
#include "station/devices/BenchSession.h"

#include "platform/FixedText.h"

namespace nimla::station {

using Answer = DeviceLink::Answer;

std::int32_t BenchSession::Start(const std::string& settingsText)
{
    std::lock_guard guard(lock_);
    if (!link_.OpenSettings(settingsText))
        return 0;
    std::string detail;
    if (link_.Request("START", detail) != Answer::Accepted) {
        // Closing keeps the link's last error, so LastError still tells why the bench did not
        // start.
        link_.Close();
        return 0;
    }
    return 1;
}

std::int32_t BenchSession::StartByNumber(std::int32_t portNumber)
{
    if (portNumber <= 0) {
        // Locked only in this branch: Start takes the same non-recursive mutex itself.
        std::lock_guard guard(lock_);
        link_.Fail("port number " + std::to_string(portNumber) + " names no port");
        return 0;
    }
    return Start("COM" + std::to_string(portNumber) + ",9600,NONE,8,1");
}

void BenchSession::Stop()
{
    std::lock_guard guard(lock_);
    if (link_.IsOpen()) {
        std::string detail;
        link_.Request("STOP", detail);
    }
    link_.Close();
}

std::int32_t BenchSession::Zero()
{
    std::lock_guard guard(lock_);
    std::string detail;
    return link_.Request("ZERO", detail) == Answer::Accepted ? 1 : 0;
}

std::int32_t BenchSession::ReadValues(char* out, std::int32_t size)
{
    std::lock_guard guard(lock_);
    std::string values;
    const bool ok = link_.Request("READ", values) == Answer::Accepted;
    if (out != nullptr && size > 0)
        platform::CopyFixedText(out, static_cast<std::size_t>(size), ok ? values.c_str() : "");
    return ok ? 1 : 0;
}

const char* BenchSession::LastError()
{
    std::lock_guard guard(lock_);
    // The copy keeps the returned pointer usable after the lock is released, until the next
    // LastError call.
    errorCopy_ = link_.LastError();
    return errorCopy_.c_str();
}

}  // namespace nimla::station
