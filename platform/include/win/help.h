// The help viewer. The machine has none unless the script starts one ("when help start"),
// so a request fails by default.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105

extern "C" {

BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

}  // extern "C"

#define WinHelpA WinHelp

#pragma GCC visibility pop
