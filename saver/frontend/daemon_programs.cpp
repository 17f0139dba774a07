/*
 * Adds a lumisca entry to the program list of an X resource text, handled as a vector of lines. A
 * resource is the line with its name and the lines that trailing backslashes join to it, so
 * finding it, ending it and inserting into it all rest on Continues. The list in the settings is
 * edited in place; failing that, the default list is copied, edited and appended.
 */
#include "frontend/daemon_programs.h"

#include <vector>

namespace frontend {
namespace {

// Ends in a backslash and the letter n, two characters that part the entries within the value;
// AddEntry adds the further backslash that joins the next line.
constexpr char kEntry[] = "\t\t\t\t\"Lumisca\"\tlumisca --root\t\t\t\t    \\n";

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

bool Continues(const std::string& line) {
    size_t end = line.find_last_not_of(" \t\r");
    return end != std::string::npos && line[end] == '\\';
}

// The line that starts the resource `name` (after blanks), or -1.
int ResourceLine(const std::vector<std::string>& lines, std::string_view name) {
    // A continuation line that happens to begin with the name belongs to another resource's value,
    // so it must not match.
    bool continued = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t start = line.find_first_not_of(" \t");
        bool starts = !continued && start != std::string::npos &&
                      std::string_view(line).substr(start, name.size()) == name;
        if (starts) return static_cast<int>(i);
        continued = Continues(line);
    }
    return -1;
}

// The lines of the resource that starts at `first`: it and its continuations.
size_t ResourceEnd(const std::vector<std::string>& lines, size_t first) {
    // The result is one past the last line, held to the size when the text stops on a line that
    // still continues.
    size_t end = first;
    while (end < lines.size() && Continues(lines[end])) ++end;
    return end + 1 <= lines.size() ? end + 1 : lines.size();
}

// Puts the entry right after the line that starts the list.
void AddEntry(std::vector<std::string>& lines, size_t first) {
    bool more = Continues(lines[first]);
    // Without the backslash the entry would fall outside the resource: "programs:" becomes
    // "programs: \", and the entry, now the last line, gets none.
    if (!more) lines[first] += " \\";
    lines.insert(lines.begin() + static_cast<long>(first) + 1,
                 std::string(kEntry) + (more ? "\\" : ""));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // Each line gets a line end, even a last one that came without.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

std::string WithLumiscaProgram(std::string_view settings, std::string_view defaults,
                               bool* already) {
    *already = false;
    std::vector<std::string> lines = Lines(settings);
    int first = ResourceLine(lines, "programs:");
    if (first >= 0) {
        size_t end = ResourceEnd(lines, static_cast<size_t>(first));
        for (size_t i = static_cast<size_t>(first); i < end; ++i)
            if (lines[i].find("lumisca") != std::string::npos) {
                *already = true;
                return std::string(settings);
            }
        AddEntry(lines, static_cast<size_t>(first));
        return Joined(lines);
    }
    // No list of its own: the daemon's default list, with the entry.
    std::vector<std::string> list;
    std::vector<std::string> given = Lines(defaults);
    int start = ResourceLine(given, "*programs:");
    if (start >= 0) {
        size_t end = ResourceEnd(given, static_cast<size_t>(start));
        list.assign(given.begin() + start, given.begin() + static_cast<long>(end));
        // The match began at "*programs:", so the first star is the one to drop.
        list[0].erase(list[0].find('*'), 1);
    } else {
        list.push_back("programs:");
    }
    AddEntry(list, 0);
    lines.insert(lines.end(), list.begin(), list.end());
    return Joined(lines);
}

}  // namespace frontend
