// On the Win32 target the basic types come with the system headers and the layer.
#pragma once

#include <win/windows.h>
