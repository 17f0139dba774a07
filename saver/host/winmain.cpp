// The program's entry point; the entry routine itself lives in lumisca.cpp.
#include <win/windows.h>

#include "host/lumisca.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                              int showCommand) {
    return LumiscaMain(instance, previous, commandLine, showCommand);
}
