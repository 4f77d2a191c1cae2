#pragma once
// Loading outside libraries (SysENV, .cal components, device libraries) by path.
// A library whose own imports cannot be resolved fails to load here, as it does
// on Windows: nothing is bound lazily and discovered missing in the middle of a call.

namespace nimla::platform {

using LibraryHandle = void*;

// Opens the library at the GBK `path` (a relative path is taken as the loader
// takes it).
// Returns nullptr when the file is missing, is not a library, or cannot be bound.
LibraryHandle OpenLibrary(const char* path);

// Address of the exported name, or nullptr. A null handle or name gives nullptr.
void* FindSymbol(LibraryHandle library, const char* name);

// Frees a handle from OpenLibrary; a null handle is ignored.
void CloseLibrary(LibraryHandle library);

// The loader's last complaint, for diagnostics only; never null.
const char* LastLibraryError();

}  // namespace nimla::platform
