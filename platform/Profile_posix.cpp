#include "platform/Profile.h"
// Placeholder: the profile engine is being written.
namespace nimla::platform {
std::uint32_t ReadProfileString(const char*, const char*, const char* d, char* out, std::uint32_t size, const char*)
{ if (size == 0) return 0; out[0] = 0; (void)d; return 0; }
std::uint32_t ReadProfileInt(const char*, const char*, std::int32_t d, const char*) { return static_cast<std::uint32_t>(d); }
bool WriteProfileString(const char*, const char*, const char*, const char*) { return false; }
}
