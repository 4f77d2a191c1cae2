#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <string>

namespace nimla::platform {

namespace {
thread_local char lastError[512] = "";

void RememberError(const char* what)
{
    const DWORD code = GetLastError();
    char text[400] = "";
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   code, 0, text, sizeof text, nullptr);
    // FormatMessage ends its text with a line break; the diagnostics want one line.
    for (DWORD i = n; i > 0 && (text[i - 1] == '\r' || text[i - 1] == '\n'); --i)
        text[i - 1] = '\0';
    wsprintfA(lastError, "%s (error %lu) %s", what, static_cast<unsigned long>(code), text);
}
}  // namespace

LibraryHandle OpenLibrary(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        lstrcpynA(lastError, "empty library path", sizeof lastError);
        return nullptr;
    }
    // LoadLibrary wants backslashes in a path; a forward slash can make it
    // miss a file that is there.
    std::string native(path);
    for (char& c : native)
        if (c == '/')
            c = '\\';
    // A damaged image or a missing import must come back as a failed load,
    // never as a system dialog waiting for someone at the station.
    const UINT wanted = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX;
    const UINT previous = SetErrorMode(wanted);
    SetErrorMode(previous | wanted);
    HMODULE module = LoadLibraryA(native.c_str());
    if (module == nullptr)
        RememberError("LoadLibrary failed");
    SetErrorMode(previous);
    return reinterpret_cast<LibraryHandle>(module);
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library)
{
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

const char* LastLibraryError()
{
    return lastError;
}

}  // namespace nimla::platform
