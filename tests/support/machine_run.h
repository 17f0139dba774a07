// End-to-end test support: a machine in a temporary prefix (machine.ini, drive folders,
// WIN.INI) and a built program run on it headless, with a script and a transcript.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct RunResult {
    int status = -1;         // exit status, or 128 + signal
    std::string out;         // standard output
    std::string err;         // standard error
    std::string transcript;  // WINHOST_LOG
};

class Machine {
  public:
    // `ini` is the machine.ini text; "" gives drive C in drive_c, a fixed disk.
    explicit Machine(const std::string& ini = "") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "winhost-e2e-XXXXXX").string();
        prefix_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(prefix_ / "drive_c" / "WINDOWS");
        std::string text = ini.empty() ? "[drive C]\npath = drive_c\nkind = fixed\n" : ini;
        WriteHostFile(prefix_ / "machine.ini", text);
        // The folders of the drives the machine describes.
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("path = ", 0) == 0)
                std::filesystem::create_directories(prefix_ / line.substr(7));
    }
    ~Machine() {
        std::error_code ec;
        std::filesystem::remove_all(prefix_, ec);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::filesystem::path& prefix() const { return prefix_; }
    std::filesystem::path C(const std::string& relative = "") const {
        return relative.empty() ? prefix_ / "drive_c" : prefix_ / "drive_c" / relative;
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        WriteHostFile(prefix_ / relative, bytes);
    }
    std::string Read(const std::string& relative) const { return ReadHostFile(prefix_ / relative); }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(prefix_ / relative);
    }
    void WinIni(const std::string& text) const { Write("drive_c/WINDOWS/WIN.INI", text); }
    std::string WinIniText() const { return Read("drive_c/WINDOWS/WIN.INI"); }

    // Runs a program headless on this machine. `wrapper` runs in front of it (setpriv ...).
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& script, const std::string& input = "",
                  const std::vector<std::string>& wrapper = {}) const {
        std::filesystem::path dir = prefix_ / "run";
        std::filesystem::create_directories(dir);
        WriteHostFile(dir / "script.txt", script);
        WriteHostFile(dir / "stdin.txt", input);
        std::filesystem::remove(dir / "transcript.txt");

        std::map<std::string, std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            size_t eq = text.find('=');
            if (eq == std::string::npos || text.rfind("WINHOST_", 0) == 0) continue;
            env[text.substr(0, eq)] = text.substr(eq + 1);
        }
        env["WINHOST_DESKTOP"] = "headless";
        env["WINHOST_PREFIX"] = prefix_.string();
        env["WINHOST_SCRIPT"] = (dir / "script.txt").string();
        env["WINHOST_LOG"] = (dir / "transcript.txt").string();

        std::vector<std::string> argv = wrapper;
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envText;
        for (auto& [key, value] : env) envText.push_back(key + "=" + value);

        pid_t pid = fork();
        if (pid == 0) {
            int in = open((dir / "stdin.txt").c_str(), O_RDONLY);
            int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> a, e;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            for (auto& s : envText) e.push_back(s.data());
            e.push_back(nullptr);
            execve(a[0], a.data(), e.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        RunResult result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = ReadHostFile(dir / "stdout.txt");
        result.err = ReadHostFile(dir / "stderr.txt");
        result.transcript = ReadHostFile(dir / "transcript.txt");
        return result;
    }

  private:
    std::filesystem::path prefix_;
};

// A text quoted as the transcript writes it: "..." with \" and \\ escaped, a backslash
// standing for itself unless a quote, a backslash or the end follows it.
inline std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted += '\\';
        if (c == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'))
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A text as the message box line quotes it, on one line: a line break as \n, and a
// backslash before n, r, a quote, another backslash or the end doubled.
inline std::string OneLine(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += (next == '\0' || next == '"' || next == '\\' || next == 'n' || next == 'r')
                       ? "\\\\"
                       : "\\";
        else
            out += c;
    }
    return out + "\"";
}

// The transcript's message box line, without the answer.
inline std::string MessageBoxEvent(const std::string& caption, const std::string& text,
                                   unsigned style) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%08x", style);
    return "messagebox caption=" + OneLine(caption) + " text=" + OneLine(text) + " style=" + hex;
}

// How many times `event` stands in the transcript.
inline int Count(const std::string& transcript, const std::string& event) {
    int n = 0;
    for (size_t at = transcript.find(event); at != std::string::npos;
         at = transcript.find(event, at + 1))
        ++n;
    return n;
}

// The transcript lines that contain `word`, without their time stamps.
inline std::vector<std::string> LinesWith(const std::string& transcript, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(word) == std::string::npos) continue;
        size_t blank = line.find(' ');
        lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return lines;
}

}  // namespace e2e
