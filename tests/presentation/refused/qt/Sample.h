#pragma once
// Refused: the toolkit's widgets have no place beside the arithmetic.
#include <array>
#include <QWidget>
