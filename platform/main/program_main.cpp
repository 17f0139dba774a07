// main() of every winhost program: the run time's start-up before WinMain.
#include <winhost/program.h>

int main(int argc, char** argv) {
    return winhost::RunProgram(argc, argv, &WinMain);
}
