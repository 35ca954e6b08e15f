#pragma once
// The kswsim program: kswsim --plant plant.json
// Prints "kswsim: N devices ready" once every socket is bound and serves until SIGINT or
// SIGTERM (exit 0). Exit 2 on a usage error or a bad plant file, 1 when a device cannot be
// set up (namespace missing, address in use).

#include <iosfwd>

namespace ksw {

int kswsimMain(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace ksw
