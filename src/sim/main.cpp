/*
 * Runs the simulator program on the standard output and error streams.
 */
#include <iostream>

#include "sim/sim_main.h"

int main(int argc, char** argv) { return ksw::kswsimMain(argc, argv, std::cout, std::cerr); }
