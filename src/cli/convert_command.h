#pragma once
// kswcfg convert [--mode both|video|audio] FILE...
// Converts each recording in order into an AVI beside it and prints the AVI's path. Exit
// status: 0 all files processed and at least one AVI written, 1 any file failed or no file
// held anything to convert, 2 usage error. Only regular files are read (a FIFO is refused).

#include <ostream>
#include <string>
#include <vector>

namespace ksw::cli {

// args are the words after "convert".
int runConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ksw::cli
