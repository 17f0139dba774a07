// The screen saver's front-end on the host desktop: what the system's screen-saver run
// time did for a saver on Windows, here for a Linux desktop. It reads the saver's host
// command line (its own picture folders, the X screen-saver daemon's window, a preview
// window), makes the machine show those folders, gives the saver's settings the values a
// large machine can afford and runs the saver in saver mode.
#pragma once

namespace frontend {

// Runs the saver behind its front-end; returns the process's exit status (2 and a line on
// standard error for a picture folder that cannot be used).
int RunSaverFrontEnd(int argc, char** argv);

}  // namespace frontend
