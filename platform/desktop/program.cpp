// Program start: what the run time did before WinMain, and the end of the run.
#include <winhost/program.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <winhost/desktop.h>
#include <winhost/library.h>
#include <winhost/machine.h>
#include <winhost/module_registry.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include <win/mmsystem.h>
#include <win/user.h>

namespace winhost {
namespace {

constexpr int kExitBadScript = 96;

// A program built without a module definition still has a module: named after its file.
HINSTANCE RegisterPlainProgram(const char* argv0) {
    static std::string name;
    std::string path = argv0 ? argv0 : "PROGRAM";
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) path = path.substr(slash + 1);
    size_t dot = path.find('.');
    if (dot != std::string::npos) path = path.substr(0, dot);
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name = path.empty() ? "PROGRAM" : path;
    static ModuleImage image{};
    image.name = name.c_str();
    image.description = "";
    image.library = false;
    return RegisterModuleImage(&image);
}

}  // namespace

const char* WinhostVersion() {
    return WINHOST_VERSION;
}

bool AnswerAboutSwitch(int argc, char** argv, const ProgramAbout& about, int* status) {
    if (argc < 2 || !argv[1]) return false;
    std::string first = argv[1];
    if (first == "--help")
        std::fputs(about.usage, stdout);
    else if (first == "--version")
        std::printf("%s %s\n", about.name, WinhostVersion());
    else
        return false;
    *status = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}

int RunProgram(int argc, char** argv, WinMainProc winMain, const ProgramAbout* about,
               InstanceRule rule) {
    if (int status = 0; about && AnswerAboutSwitch(argc, argv, *about, &status)) return status;
    // The script is read before anything of the program runs, so that a bad one starts
    // nothing.
    std::optional<Script> script;
    if (const char* file = std::getenv("WINHOST_SCRIPT"); file && *file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: the script cannot be read\n", file);
            return kExitBadScript;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string message;
        script = ParseScript(text.str(), file, &message);
        if (!script) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return kExitBadScript;
        }
    }

    Config();
    // Asking for the wave devices makes SYSTEM.INI name the machine's wave driver (or "NONE"),
    // as Windows setup left it, before the program can read it.
    waveOutGetNumDevs();
    // A second instance knows it is one before the desktop makes any window of its own.
    HINSTANCE instance = ProgramInstance();
    if (!instance) instance = RegisterPlainProgram(argc > 0 ? argv[0] : nullptr);
    Module* module = ModuleFromHandle(instance);
    std::string moduleName = module && module->image->name ? module->image->name : "PROGRAM";
    bool another = PreviousInstanceRunning(moduleName);
    HINSTANCE previous = another && rule == InstanceRule::OneAtATime ? instance : nullptr;
    if (script && !CurrentDesktop().PlayScript(*script))
        std::fprintf(stderr,
                     "winhost: %s drives the headless desktop only; a window shows "
                     "the program, and the script is not played\n",
                     script->file.c_str());

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');

    int code = winMain(instance, previous, line.data(), SW_SHOWNORMAL);

    TranscriptLine("exit code=" + std::to_string(code));
    UnloadAllLibraries();
    std::fflush(nullptr);
    return code & 0xFF;
}

}  // namespace winhost
