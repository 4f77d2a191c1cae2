#include "manager/FaultReport.h"

#include <cinttypes>
#include <cstdio>

#include "platform/Files.h"

namespace nimla {

namespace {

bool AppendLine(const std::string& directory, const std::string& line, std::string& written)
{
    if (directory.empty())
        return false;
    const std::string path = platform::JoinPath(directory, kFaultLogName);
    if (!platform::AppendToFile(path.c_str(), line.data(), line.size()))
        return false;
    written = path;
    return true;
}

}  // namespace

std::string FaultReportLine(const UnsafeFault& fault, const std::tm& localTime)
{
    char time[32];
    if (std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &localTime) == 0)
        time[0] = '\0';
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " signal=%" PRIu32 " address=0x%" PRIxPTR "\n", fault.signal,
                  fault.address);
    return std::string(time) + " library=" + fault.libraryPath + " entry=" + fault.entryPoint + numbers;
}

std::string AppendFaultReport(const char* calibDataDir, const UnsafeFault& fault)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const std::string line = FaultReportLine(fault, local);
    std::string written;
    if (calibDataDir != nullptr && AppendLine(calibDataDir, line, written))
        return written;
    const std::string state = platform::UserStateDirectory();
    if (state.empty())
        return std::string();
    const std::string own = platform::JoinPath(state, "nimla");
    if (platform::MakeDirectories(own.c_str()))
        AppendLine(own, line, written);
    return written;
}

}  // namespace nimla
