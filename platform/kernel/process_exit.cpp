/*
 * Writes the full exit code to the transcript, then ends the process with its low 8 bits: 256 ends
 * as 0.
 */
#include <win/process.h>

#include <string>

#include <winhost/process_end.h>
#include <winhost/transcript.h>

extern "C" {

void WINAPI ExitProcess(UINT exitCode) {
    winhost::TranscriptLine("exit code=" + std::to_string(exitCode));
    winhost::EndProcessNow(static_cast<int>(exitCode & 0xFF));
}

void WINAPI FatalExit(int code) {
    ExitProcess(static_cast<UINT>(code));
}

}  // extern "C"
