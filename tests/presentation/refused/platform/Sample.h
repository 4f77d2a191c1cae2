#pragma once
// Refused: the platform's system seams (only its code page byte classes pass).
#include "platform/Gbk.h"
#include "platform/DynamicLibrary.h"
