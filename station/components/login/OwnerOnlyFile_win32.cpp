#include "station/components/login/OwnerOnlyFile.h"

#include <windows.h>
#include <sddl.h>

namespace nimla::station {

namespace {

std::string ErrorText(DWORD code)
{
    char text[256] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof text, nullptr) == 0)
        return "error " + std::to_string(code);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

// Full access for the user who writes the file and no one else, nothing
// inherited from the folder: the counterpart of mode 600. The user by name
// (SID), not as "owner rights": Wine maps only the former onto the Unix
// owner, and would leave the file readable by no one.
bool OwnerOnlyDescriptor(PSECURITY_DESCRIPTOR& descriptor, std::string& problem)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        problem = "cannot tell the user: " + ErrorText(GetLastError());
        return false;
    }
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    char* sid = nullptr;
    const bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                       ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!known) {
        problem = "cannot tell the user: " + ErrorText(error);
        return false;
    }
    const std::string sddl = std::string("D:P(A;;FA;;;") + sid + ")";
    LocalFree(sid);
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        problem = "cannot make the owner-only access list: " + ErrorText(GetLastError());
        return false;
    }
    return true;
}

}  // namespace

bool ReplaceOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!OwnerOnlyDescriptor(descriptor, problem))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) {
        problem = "cannot write " + temporary + ": " + ErrorText(GetLastError());
        return false;
    }
    DWORD done = 0;
    const bool written = bytes.size() <= 0xFFFFFFFFu &&
                         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                         done == bytes.size() && FlushFileBuffers(file);
    DWORD error = GetLastError();
    CloseHandle(file);
    // rename() would refuse to replace an existing file here.
    if (written && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (written)
        error = GetLastError();
    problem = "cannot write " + path + ": " + ErrorText(error);
    DeleteFileA(temporary.c_str());
    return false;
}

}  // namespace nimla::station
