#pragma once
// Planted for the scan test: a core header that reaches for the toolkit.
#include <QString>
