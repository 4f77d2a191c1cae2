/*
 * Opens, appends and closes for each line, handing the GBK path to the A function unchanged.
 */
#include "platform/LogFile.h"

#include <windows.h>

namespace nimla::platform {

bool AppendLogLine(const char* gbkPath, const std::string& line)
{
    if (gbkPath == nullptr || gbkPath[0] == '\0')
        return false;
    // FILE_APPEND_DATA without FILE_WRITE_DATA puts each write at the file's current end, even
    // with other writers.
    HANDLE file = CreateFileA(gbkPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

}  // namespace nimla::platform
