// zebinfo: calls one operation of the ZEBINFO library, so that a person or a script can use
// it the way a host application does.
//
//   zebinfo OPERATION [ARGUMENT ...]
//
// OPERATION is an exported name in any letter case, or "@" and its ordinal. Each input
// argument is a text, a decimal number or flag, NULL for a null pointer, or @- for a text
// read as one line from standard input (so that a password need not stand in the process
// list). Output arguments are not given: after "result=N" each output is printed as
// "name=value". The exit status is the result; a wrong usage exits with 64.
//
// The operation is bound through the module table by name or ordinal, as a host binds it.
#include <win/windows.h>

#include <winhost/program.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zebinfo.h"

#define EXIT_USAGE 64
#define STDIN_HANDLE 0  // DOS's standard handles
#define STDOUT_HANDLE 1
#define STDERR_HANDLE 2

namespace {

// Argument kinds: 'n' signed 16-bit number, 'w' unsigned 16-bit number, 'h' a handle given
// as a number, 't' optional text, 'p' the client directory (in and out).
struct Operation {
    const char* name;
    WORD ordinal;
    const char* arguments;
    const char* usage;
};

const Operation kOperations[] = {
    {"WEP", ZEBINFO_ORD_WEP, "n", "nParam"},
    {"ZEBISRUNNING", ZEBINFO_ORD_ZEBISRUNNING, "", ""},
    {"LIBMAIN", ZEBINFO_ORD_LIBMAIN, "hwwt", "hInstance wDataSeg wHeapSize lpszCmdLine"},
    {"ZEBISINSTALLED", ZEBINFO_ORD_ZEBISINSTALLED, "", ""},
    {"ZEBDBEXTRACT", ZEBINFO_ORD_ZEBDBEXTRACT, "p", "lpszZIVUPath"},
    {"ZEBINSTALL", ZEBINFO_ORD_ZEBINSTALL, "t", "lpszPath"},
    {"ZEBISINSTALLEDANDREGISTERED", ZEBINFO_ORD_ZEBISINSTALLEDANDREGISTERED, "", ""},
    {"___EXPORTEDSTUB", ZEBINFO_ORD_EXPORTEDSTUB, "", ""},
    {"ZEBISREGISTERED", ZEBINFO_ORD_ZEBISREGISTERED, "t", "lpszFileSpec"},
    {"ZEBGOTO", ZEBINFO_ORD_ZEBGOTO, "nttttt",
     "fAutoSignon lpScreenName lpPassword lpSetupPath lpKeyword lpURL"},
    {"ZEBISONLINE", ZEBINFO_ORD_ZEBISONLINE, "", ""},
    {"ZEBLAUNCH", ZEBINFO_ORD_ZEBLAUNCH, "tntttt",
     "lpszPath fSignOn lpszScreenName lpszPassword lpszKeyword lpszURL"},
};

int hostArgc;
char** hostArgv;

void Write(HFILE hFile, const std::string& text) {
    _lwrite(hFile, text.data(), (UINT)text.size());
}

std::string UsageText() {
    std::string text = "usage: zebinfo OPERATION [ARGUMENT ...]\n";
    text += "  OPERATION: an exported name in any letter case, or @ORDINAL\n";
    text += "  ARGUMENT: a text, a decimal number, NULL, or @- for a line of standard input\n";
    for (const Operation& operation : kOperations) {
        text += "  @" + std::to_string(operation.ordinal) + " " + operation.name;
        if (*operation.usage) text += std::string(" ") + operation.usage;
        text += "\n";
    }
    text += "Prints result=N and each output as name=value; the exit status is the result.\n";
    text += "  --help     this text\n";
    text += "  --version  the program's name and version\n";
    return text;
}

int Usage(const std::string& problem) {
    Write(STDERR_HANDLE, "zebinfo: " + problem + "\n" + UsageText());
    return EXIT_USAGE;
}

const Operation* FindOperation(const char* lpszName) {
    if (lpszName[0] == '@') {
        if (!lpszName[1] || strlen(lpszName) > 5) return NULL;
        unsigned uOrdinal = 0;
        for (const char* p = lpszName + 1; *p; p++) {
            if (*p < '0' || *p > '9') return NULL;
            uOrdinal = uOrdinal * 10 + (unsigned)(*p - '0');
        }
        for (const Operation& operation : kOperations)
            if (operation.ordinal == uOrdinal) return &operation;
        return NULL;
    }
    for (const Operation& operation : kOperations)
        if (lstrcmpi(operation.name, lpszName) == 0) return &operation;
    return NULL;
}

// A decimal number in [lMin, lMax].
bool ParseNumber(const char* lpszText, int32_t lMin, int32_t lMax, int32_t* plValue) {
    const char* p = lpszText;
    bool fNegative = *p == '-';
    if (fNegative) p++;
    if (!*p || strlen(p) > 10) return false;
    int64_t value = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (fNegative) value = -value;
    if (value < lMin || value > lMax) return false;
    *plValue = (int32_t)value;
    return true;
}

// The longest text any operation takes: ZEBLaunch holds a screen name, password, keyword or
// URL in work buffers of 1,023 characters and a NUL; every other text fits 125 characters.
#define LONGEST_ARGUMENT 1023
#define INPUT_BLOCK 512

// Standard input, read in blocks; what follows one line's break stays for the next @-.
std::string pendingInput;
bool inputEnded = false;

// One line of standard input, without its line break; false when it is longer than any
// operation takes, found without reading more than a block past the limit.
bool ReadLine(std::string* line) {
    size_t end;
    while ((end = pendingInput.find('\n')) == std::string::npos && !inputEnded) {
        if (pendingInput.size() > LONGEST_ARGUMENT + 1) return false;  // room for a '\r'
        char block[INPUT_BLOCK];
        UINT got = _lread(STDIN_HANDLE, block, sizeof block);
        if (got == 0 || got == (UINT)HFILE_ERROR)
            inputEnded = true;
        else
            pendingInput.append(block, got);
    }
    if (end == std::string::npos) end = pendingInput.size();
    line->assign(pendingInput, 0, end);
    pendingInput.erase(0, end + 1);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return line->size() <= LONGEST_ARGUMENT;
}

struct Argument {
    bool isNull = false;
    std::string text;
    int32_t number = 0;
};

// The export as a function of its own type (through void (*)(), the generic function type).
template <typename Function>
Function Bind(FARPROC lpProc) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(lpProc));
}

int CallOperation(const Operation& operation, std::vector<Argument>& args) {
    HINSTANCE hLibrary = LoadLibrary("ZEBINFO.DLL");
    FARPROC lpProc = hLibrary ? GetProcAddress(hLibrary, MAKEINTRESOURCE(operation.ordinal)) : NULL;
    if (!lpProc) {
        Write(STDERR_HANDLE,
              std::string("zebinfo: the library does not export ") + operation.name + "\n");
        return 1;
    }
    auto text = [&](size_t i) -> LPCSTR { return args[i].isNull ? NULL : args[i].text.c_str(); };
    auto number = [&](size_t i) { return (int16_t)args[i].number; };
    auto word = [&](size_t i) { return (WORD)args[i].number; };

    std::string outputs;
    int16_t result = 0;
    switch (operation.ordinal) {
        case ZEBINFO_ORD_WEP:
            result = Bind<int16_t(WINAPI*)(int16_t)>(lpProc)(number(0));
            break;
        case ZEBINFO_ORD_LIBMAIN: {
            std::vector<char> cmdLine(args[3].text.begin(), args[3].text.end());
            cmdLine.push_back('\0');
            result = Bind<int16_t(WINAPI*)(HINSTANCE, WORD, WORD, LPSTR)>(lpProc)(
                (HINSTANCE)(uintptr_t)(uint32_t)args[0].number, word(1), word(2),
                args[3].isNull ? NULL : cmdLine.data());
            break;
        }
        case ZEBINFO_ORD_ZEBDBEXTRACT: {
            // The host's buffers: the directory with room for "\idb\main.idx", 256 bytes
            // for each text.
            std::vector<char> path(args[0].text.size() + 14 > 256 ? args[0].text.size() + 14 : 256);
            memcpy(path.data(), args[0].text.c_str(), args[0].text.size() + 1);
            char szMPM[256] = "", szPhone[256] = "", szNetwork[256] = "";
            WORD wComPort = 0, wSpeed = 0;
            result = Bind<ZEBRESULT(WINAPI*)(LPSTR, LPSTR, LPWORD, LPWORD, LPSTR, LPSTR)>(lpProc)(
                args[0].isNull ? NULL : path.data(), szMPM, &wComPort, &wSpeed, szPhone, szNetwork);
            outputs += std::string("lpszZIVUPath=") + (args[0].isNull ? "" : path.data()) + "\n";
            outputs += std::string("lpszMPM=") + szMPM + "\n";
            outputs += "lpwComPort=" + std::to_string(wComPort) + "\n";
            outputs += "lpwSpeed=" + std::to_string(wSpeed) + "\n";
            outputs += std::string("lpszPhone=") + szPhone + "\n";
            outputs += std::string("lpszNetwork=") + szNetwork + "\n";
            break;
        }
        case ZEBINFO_ORD_ZEBINSTALL:
        case ZEBINFO_ORD_ZEBISREGISTERED:
            result = Bind<ZEBRESULT(WINAPI*)(LPCSTR)>(lpProc)(text(0));
            break;
        case ZEBINFO_ORD_ZEBGOTO:
            result = Bind<ZEBRESULT(WINAPI*)(int16_t, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR)>(
                lpProc)(number(0), text(1), text(2), text(3), text(4), text(5));
            break;
        case ZEBINFO_ORD_ZEBLAUNCH:
            result = Bind<ZEBRESULT(WINAPI*)(LPCSTR, int16_t, LPCSTR, LPCSTR, LPCSTR, LPCSTR)>(
                lpProc)(text(0), number(1), text(2), text(3), text(4), text(5));
            break;
        default:  // the operations without arguments
            result = Bind<int16_t(WINAPI*)(void)>(lpProc)();
            break;
    }
    Write(STDOUT_HANDLE, "result=" + std::to_string(result) + "\n" + outputs);
    FreeLibrary(hLibrary);
    return result;
}

int WINAPI HostMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (hostArgc < 2) return Usage("no operation given");
    const Operation* operation = FindOperation(hostArgv[1]);
    if (!operation) return Usage(std::string("unknown operation ") + hostArgv[1]);

    size_t nWanted = strlen(operation->arguments);
    if ((size_t)(hostArgc - 2) != nWanted)
        return Usage(std::string(operation->name) + " takes " + std::to_string(nWanted) +
                     " argument" + (nWanted == 1 ? "" : "s"));

    std::vector<Argument> args(nWanted);
    for (size_t i = 0; i < nWanted; i++) {
        const char* lpszArg = hostArgv[2 + i];
        char kind = operation->arguments[i];
        Argument& arg = args[i];
        if (strcmp(lpszArg, "NULL") == 0 && (kind == 't' || kind == 'p')) {
            arg.isNull = true;
            continue;
        }
        std::string value = lpszArg;
        if (strcmp(lpszArg, "@-") == 0 && !ReadLine(&value))
            return Usage("a line of standard input is longer than " +
                         std::to_string(LONGEST_ARGUMENT) + " characters");
        bool fGood = true;
        switch (kind) {
            case 'n':
                fGood = ParseNumber(value.c_str(), -32768, 32767, &arg.number);
                break;
            case 'w':
                fGood = ParseNumber(value.c_str(), 0, 65535, &arg.number);
                break;
            case 'h':
                fGood = ParseNumber(value.c_str(), 0, INT32_MAX, &arg.number);
                break;
            default:
                arg.text = value;
                break;
        }
        if (!fGood) return Usage("not a number: " + value);
    }
    return CallOperation(*operation, args);
}

}  // namespace

int main(int argc, char** argv) {
    // The operation's arguments are taken one by one, as given, not from the command line
    // that the start-up code joins with blanks.
    hostArgc = argc;
    hostArgv = argv;
    static const std::string usage = UsageText();
    const winhost::ProgramAbout about = {"zebinfo", usage.c_str()};
    return winhost::RunProgram(argc, argv, &HostMain, &about);
}
