// Interim: winhost's USER area does not yet answer these two calls. Until it does, the
// loader tests answer them here: no input, and a 640 x 480 screen.
#include <win/windows.h>

extern "C" DWORD WINAPI GetQueueStatus(UINT) { return 0; }
extern "C" int WINAPI GetSystemMetrics(int index) { return index == 0 ? 640 : 480; }
