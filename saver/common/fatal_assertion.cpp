/*
 * Formats the failed check's text, shows it in a system-modal box and ends the process through
 * FatalExit.
 */
#include "common/fatal_assertion.h"

#include <win/windows.h>

void FatalAssertion(const char* expression, const char* module, int line) {
    char text[256];
    wsprintf(text, "Expression %s, File %s, Line %d", expression, module, line);
    MessageBox(nullptr, text, "ASSERTION FAILED", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    FatalExit(3);
}
