// An Xvfb of its own for a test, on a display number it picks itself.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace gdi_test {

// Starts Xvfb on a display it picks itself; stops it at the end.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const char* screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                              screen, "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = 0;
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]);
        char buffer[16] = {};
        ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        if (n > 0)
            display_ =
                ":" + std::string(buffer, size_t(n)).substr(0, std::string(buffer).find('\n'));
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return display_; }

  private:
    pid_t pid_ = 0;
    std::string display_;
};

// Runs a shell command (xdotool on the display) and gives what it printed.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// A number of xdotool's "--shell" output (WIDTH, X ...), or -1 when it is not there.
inline int Field(const std::string& shell, const std::string& name) {
    size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

}  // namespace gdi_test
