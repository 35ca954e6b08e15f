#include "app/application.h"
#include "platform/secure_environment.h"

int main(int argc, char** argv) {
    ksw::dropUnsafeEnvironment();  // before Qt reads a single variable
    return ksw::runGuiApplication(argc, argv);
}
