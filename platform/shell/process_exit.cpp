/*
 * Logs the exit code and flushes stdio by hand, because _Exit runs no destructors or atexit
 * handlers.
 */
#include <win/process.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <winhost/transcript.h>

extern "C" {

void WINAPI ExitProcess(UINT exitCode) {
    winhost::TranscriptLine("exit code=" + std::to_string(exitCode));
    std::fflush(nullptr);
    // Only the low eight bits are kept: 256 becomes 0.
    std::_Exit(static_cast<int>(exitCode & 0xFF));
}

void WINAPI FatalExit(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // extern "C"
