#include "app/application.h"

int main(int argc, char** argv) { return ksw::runGuiApplication(argc, argv); }
