// GetModuleHandle as Windows 3.1 answered it: a module of any running program. Win32 knows
// only this process's modules, so a name that is none of them is looked for among the
// running programs' file names ("ZIVU.EXE", or "ZIVU" with the .EXE implied).
#include <win/windows.h>

#include <tlhelp32.h>

#include <string>

namespace {

// Stands for "such a program runs": a value no module of this process can have (modules
// are page aligned).
HMODULE const kOtherProgram = reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x0E0F));

std::string FileName(LPCSTR path) {
    std::string name(path);
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    return name;
}

bool ProgramRuns(const std::string& wanted) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    bool found = false;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self) continue;
        std::string name = FileName(entry.szExeFile);
        found = lstrcmpiA(name.c_str(), wanted.c_str()) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

extern "C" HMODULE WINAPI win16_GetModuleHandle(LPCSTR moduleName) {
    HMODULE own = GetModuleHandleA(moduleName);
    if (own || !moduleName || !*moduleName) return own;
    std::string wanted = FileName(moduleName);
    if (wanted.find('.') == std::string::npos) wanted += ".EXE";
    return ProgramRuns(wanted) ? kOtherProgram : NULL;
}
