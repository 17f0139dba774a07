// The Photo CD loader's abort callback: asks the input queue and tells the imaging library
// to stop when the user touched the mouse or keyboard.
#pragma once

#include <cstdint>

#include <win/windows.h>

int16_t CALLBACK PhotoCdAbortCallback(int16_t, int16_t);

// Made once when the program starts, bound to the program's instance.
extern FARPROC photoCdAbortProc;
void PreparePhotoCdCallback(HINSTANCE instance);
