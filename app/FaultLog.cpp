#include "app/FaultLog.h"

#include "platform/Files.h"
#include "platform/LogFile.h"
#include "platform/Process.h"

namespace nimla {

namespace {
constexpr const char* kFaultLogName = "CalibManagerFault.log";
}

std::string AppendFaultReport(const char* calibDataDir, const std::string& line)
{
    char path[1024];
    // An empty data directory names no place: the root is never the right one.
    if (calibDataDir != nullptr && calibDataDir[0] != '\0' &&
        platform::JoinPath(path, sizeof path, calibDataDir, kFaultLogName) && platform::AppendLogLine(path, line))
        return path;
    const std::string state = platform::StateDirectory();
    if (state.empty() || !platform::JoinPath(path, sizeof path, state.c_str(), kFaultLogName) ||
        !platform::AppendLogLine(path, line))
        return std::string();
    return path;
}

}  // namespace nimla
