// The saver's consistency check: a failed check shows "ASSERTION FAILED" with the
// expression, the source module and the line, then stops the program.
#pragma once

[[noreturn]] void FatalAssertion(const char* expression, const char* module, int line);
