#pragma once
// Planted for the scan test: a core header that reaches into a front end.
#include "mainwindow/NimlaCalibManagerDlg.h"
