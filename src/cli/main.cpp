#include <iostream>

#include "cli/entry_points.h"

int main(int argc, char** argv) {
    return ksw::cli::runKswcfg(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
