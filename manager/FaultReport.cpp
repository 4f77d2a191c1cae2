#include "manager/FaultReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/Files.h"
#include "platform/LogFile.h"
#include "platform/Process.h"

namespace nimla {

namespace {

bool AppendIn(const char* directory, const std::string& line, std::string& written)
{
    // An empty directory names no place: the root is never the right one.
    if (directory == nullptr || directory[0] == '\0')
        return false;
    char path[1024];
    if (!platform::JoinPath(path, sizeof path, directory, kFaultLogName) || !platform::AppendLogLine(path, line))
        return false;
    written = path;
    return true;
}

}  // namespace

std::string FaultReportText(const UnsafeFault& fault)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " signal=%" PRIu32 " address=0x%" PRIxPTR, fault.signal, fault.address);
    return "library=" + fault.libraryPath + " entry=" + fault.entryPoint + numbers;
}

std::string AppendFaultLogLine(const char* calibDataDir, const std::string& text)
{
    // GBK trail bytes are never below 0x40: these bytes are line ends wherever they stand.
    std::string line = platform::LocalTimeText() + " " + text;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::string written;
    if (AppendIn(calibDataDir, line, written))
        return written;
    AppendIn(platform::StateDirectory().c_str(), line, written);
    return written;
}

std::string AppendFaultReport(const char* calibDataDir, const UnsafeFault& fault)
{
    return AppendFaultLogLine(calibDataDir, FaultReportText(fault));
}

}  // namespace nimla
