#pragma once
// The command line of kswcfg: global options, device selection and the command's own words.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/net_text.h"

namespace ksw::cli {

struct CliOptions {
    std::string command;
    std::string password;       // --password
    std::string videoUser;      // --video-user
    std::string videoPassword;  // --video-password
    int quietMs = 5000;         // --quiet-ms
    bool json = false;          // --json
    bool yes = false;           // --yes: answers the confirmation questions with Yes
    std::vector<MacAddress> macs;  // --mac (repeatable)
    std::vector<uint32_t> ips;     // --ip (repeatable), network order
    bool all = false;              // --all
    // The device commands' own options (--new-ip A.B.C.D, --open, ...): name to value ("" for
    // a flag). Each command accepts only its own.
    std::map<std::string, std::string> named;
    std::vector<std::string> rest;  // words the command interprets itself
};

// The device commands' own options that take a value, and those that stand alone.
const std::vector<std::string>& commandValueOptions();
const std::vector<std::string>& commandFlagOptions();

// Parses argv (without the program name). On a usage error returns nothing and sets error.
// Commands listed in passThrough get every word after their name in rest, unparsed.
std::optional<CliOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error,
                                           const std::vector<std::string>& passThrough);

}  // namespace ksw::cli
