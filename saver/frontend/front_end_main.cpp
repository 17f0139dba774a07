// The saver's start on the host desktop: its front-end reads the host command line (picture
// folders, the screen-saver daemon's window) and then calls the entry routine.
#include "frontend/saver_front_end.h"

int main(int argc, char** argv) {
    return frontend::RunSaverFrontEnd(argc, argv);
}
