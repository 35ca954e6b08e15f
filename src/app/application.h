#pragma once
// The kswcfg-gui program: the application object, the document (the device table) and the
// main window, with message boxes for every message of the program.

namespace ksw {

int runGuiApplication(int argc, char** argv);

}  // namespace ksw
