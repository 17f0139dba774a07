#include "saver_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <win/windows.h>
#include <winhost/paths.h>
#include <winhost/profiles.h>

extern char** environ;

// fontconfig keeps its configuration until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace saver_test {

namespace {

void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string BmpFile(const BmpPicture& picture) {
    const uint32_t stride =
        ((static_cast<uint32_t>(picture.width) * picture.bitCount + 31) / 32) * 4;
    const uint32_t tableBytes = static_cast<uint32_t>(picture.palette.size()) * 4;
    const uint32_t offBits = 14 + 40 + tableBytes;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(picture.height);
    std::string out;
    out += "BM";
    Put32(out, offBits + imageBytes);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(picture.width));
    Put32(out, static_cast<uint32_t>(picture.height));
    Put16(out, 1);
    Put16(out, picture.bitCount);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, picture.clrUsedField);
    Put32(out, 0);
    for (uint32_t colour : picture.palette) {
        out.push_back(static_cast<char>(colour & 0xFF));
        out.push_back(static_cast<char>((colour >> 8) & 0xFF));
        out.push_back(static_cast<char>((colour >> 16) & 0xFF));
        out.push_back(0);
    }
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int32_t x = 0; x < picture.width; ++x) {
            size_t at = static_cast<size_t>(y) * picture.width + x;
            switch (picture.bitCount) {
                case 24:
                    row[3 * x] = static_cast<char>(picture.pixels[3 * at + 2]);
                    row[3 * x + 1] = static_cast<char>(picture.pixels[3 * at + 1]);
                    row[3 * x + 2] = static_cast<char>(picture.pixels[3 * at]);
                    break;
                case 8:
                    row[x] = static_cast<char>(picture.pixels[at]);
                    break;
                case 4:
                    row[x / 2] =
                        static_cast<char>(row[x / 2] | (picture.pixels[at] << ((x % 2) ? 0 : 4)));
                    break;
                case 1:
                    row[x / 8] =
                        static_cast<char>(row[x / 8] | ((picture.pixels[at] & 1) << (7 - x % 8)));
                    break;
            }
        }
        out += row;
    }
    return out;
}

BmpPicture StripedPicture(int32_t width, int32_t height, int colours) {
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = 8;
    for (int i = 0; i < colours; ++i) {
        picture.palette.push_back(static_cast<uint32_t>(
            ((i * 37) & 0xFF) << 16 | ((i * 91 + 60) & 0xFF) << 8 | ((255 - i * 13) & 0xFF)));
    }
    picture.clrUsedField = static_cast<uint32_t>(colours);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 8 + y / 8) % colours);
    return picture;
}

std::filesystem::path HostPath(const std::string& windowsPath) {
    DWORD error = 0;
    auto host = winhost::ResolvePath(windowsPath, &error);
    return host ? *host : std::filesystem::path();
}

std::string WindowsFileText(const std::string& name) {
    winhost::FlushProfiles();  // the file as another program sees it once this one is idle
    return ReadHostFile(HostPath("C:\\WINDOWS\\" + name));
}

void WriteWindowsFile(const std::string& name, const std::string& text) {
    winhost::FlushProfiles();  // as a person edits the file between two runs
    std::filesystem::path path = HostPath("C:\\WINDOWS\\" + name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& iniText,
                                                                const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(iniText);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            size_t end = t.find(']');
            inside = Lower(t.substr(1, end - 1)) == Lower(section);
            continue;
        }
        if (!inside) continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return entries;
}

ProgramRun RunLumisca(const winhost::testing::TestMachine& machine,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::filesystem::path& snapshots) {
    ProgramRun run;
    const std::filesystem::path dir = machine.prefix() / "run";
    std::filesystem::create_directories(dir);
    const std::filesystem::path scriptFile = dir / "script.txt";
    const std::filesystem::path logFile = dir / "transcript.txt";
    const std::filesystem::path errorFile = dir / "stderr.txt";
    std::ofstream(scriptFile) << script;
    std::filesystem::remove(logFile);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("WINHOST_", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("WINHOST_PREFIX=" + machine.prefix().string());
    env.push_back("WINHOST_DESKTOP=headless");
    env.push_back("WINHOST_SCRIPT=" + scriptFile.string());
    env.push_back("WINHOST_LOG=" + logFile.string());
    env.push_back("WINHOST_SNAPSHOT=" + (snapshots.empty() ? dir : snapshots).string());
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + SAVER_TEST_SCRIPTS +
                  "/lsan_fontconfig.supp");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings = {LUMISCA_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.errors = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.transcript = ReadHostFile(logFile);
    run.errors = ReadHostFile(errorFile);
    return run;
}

int StartLumisca(const winhost::testing::TestMachine& machine,
                 const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("WINHOST_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("WINHOST_PREFIX=" + machine.prefix().string());
    env.push_back("WINHOST_DESKTOP=headless");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = {LUMISCA_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

void StopLumisca(int pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

int PicturesTool(const std::string& arguments) {
    std::string command = std::string("/usr/bin/python3 ") + SAVER_TEST_SCRIPTS + "/pictures.py " +
                          arguments + " > /dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int YellowPixels(const std::filesystem::path& png) {
    std::string command = std::string("/usr/bin/python3 ") + SAVER_TEST_SCRIPTS +
                          "/pictures.py yellow " + png.string();
    FILE* out = popen(command.c_str(), "r");
    int count = -1;
    if (out != nullptr) {
        if (std::fscanf(out, "%d", &count) != 1) count = -1;
        pclose(out);
    }
    return count;
}

std::vector<std::string> LinesWith(const std::string& transcript, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

uint64_t LineTime(const std::string& line) {
    return std::stoull(line);
}

}  // namespace saver_test
