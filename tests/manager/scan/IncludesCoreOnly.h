#pragma once
// Planted for the scan test: what the core may include.
#include <vector>
#include "platform/Files.h"
#include "manager/FunctionTables.h"
// #include is only a word here: QWidget
