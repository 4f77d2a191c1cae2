#include "platform/Locale.h"

#include <windows.h>

namespace nimla::platform {

std::string ProcessCodeSet()
{
    return "CP" + std::to_string(GetACP());
}

}  // namespace nimla::platform
