#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <string>

#include "platform/OsPath_posix.h"

namespace nimla::platform {

namespace {
thread_local const char* lastError = "";
}

LibraryHandle OpenLibrary(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        lastError = "empty library path";
        return nullptr;
    }
    std::string native;
    if (!OsPathFromGbk(path, native)) {
        lastError = "library path is not GBK text";
        return nullptr;
    }
    // RTLD_NOW: a library with unresolved imports fails here, like LoadLibrary.
    // RTLD_LOCAL: two components exporting the same names never see each other's.
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* e = dlerror();
        lastError = e != nullptr ? e : "dlopen failed";
    }
    return handle;
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    dlerror();
    return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library)
{
    if (library != nullptr)
        dlclose(library);
}

const char* LastLibraryError()
{
    return lastError;
}

}  // namespace nimla::platform
