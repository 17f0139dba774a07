// The input is a ~/.xscreensaver text and, cut at blanks, a command line: the image folder
// is a line's own text, and a command line either fails with a reason or keeps every
// argument it did not take for itself. The same text as the daemon's settings and as its
// defaults gains lumisca's entry, keeping every line it had.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/daemon_programs.h"
#include "frontend/saver_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string folder = frontend::ImageDirectoryOf(text, "/home/u");
    if (folder.find('\n') != std::string::npos) __builtin_trap();

    std::vector<std::string> arguments;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            arguments.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    arguments.push_back(word);
    frontend::SaverCommandLine line = frontend::ParseSaverCommandLine(arguments);
    if (line.error.empty() &&
        line.programArguments.size() + line.pictureFolders.size() + line.settings.size() >
            arguments.size())
        __builtin_trap();
    if (line.windowId && *line.windowId == 0) __builtin_trap();
    // A monitor's show is always one of the others, and reads back as it was written.
    if (auto show = line.monitorShow) {
        if (show->index < 1 || show->index >= show->count || show->count > frontend::kMostMonitors)
            __builtin_trap();
        auto again = frontend::ParseMonitorShow(frontend::DescribeMonitorShow(*show));
        if (!again || again->index != show->index || again->seed != show->seed) __builtin_trap();
    }

    bool already = false;
    std::string added = frontend::WithLumiscaProgram(text, text, &already);
    if (already ? added != text : added.find("lumisca --root") == std::string::npos)
        __builtin_trap();
    return 0;
}
