// A stand-in for the client program and its installer, copied onto the test machine as
// ZIVU.EXE or SETUP.EXE. It records its arguments in "<itself>.args" (one per line, then a
// line "--"), sleeps for the milliseconds that "<itself>.sleep" holds, and at its end moves
// the file named on the first line of "<itself>.move" to the path on its second line (an
// installer recording the client's directory in WIN.INI). Named LISTFDS.EXE, it records its
// open descriptors and what they are, one "fd N TARGET" line each, instead of arguments.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string self = argv[0];
    if (std::filesystem::path(self).filename() == "LISTFDS.EXE") {
        std::string listing;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            listing += "fd " + fd.path().filename().string() + " " +
                       std::filesystem::read_symlink(fd.path(), ec).string() + "\n";
        }
        std::ofstream(self + ".args", std::ios::app) << listing << "--\n";
        return 0;
    }
    {
        std::ofstream args(self + ".args", std::ios::app);
        for (int i = 1; i < argc; ++i) args << argv[i] << "\n";
        args << "--\n";
    }
    std::ifstream sleep(self + ".sleep");
    long ms = 0;
    if (sleep >> ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::ifstream move(self + ".move");
    std::string from, to;
    if (std::getline(move, from) && std::getline(move, to)) {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
    }
    return 0;
}
