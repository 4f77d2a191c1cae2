#pragma once
// Refused: the system's window headers, however the directive is spaced.
#include "presentation/MulDiv.h"
#  include <windows.h>
