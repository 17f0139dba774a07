// The Save As helper's start on the host desktop: --help and --version are answered before
// the machine starts; every other line goes to WinMain as the print driver gives it.
#include <winhost/program.h>

namespace {

const char kUsage[] =
    "usage: ulmsave /S<folder> /T<file>\n"
    "Asks with the Save As dialog where the print driver's document <file> belongs, starting\n"
    "in <folder> (both Windows paths of the machine), copies it there and deletes <file>\n"
    "after a good copy.\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "See ulmsave(1).\n";

const winhost::ProgramAbout kAbout = {"ulmsave", kUsage};

}  // namespace

int main(int argc, char** argv) {
    return winhost::RunProgram(argc, argv, &WinMain, &kAbout);
}
