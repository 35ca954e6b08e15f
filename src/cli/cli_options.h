#pragma once
// The command line of kswcfg. Every option is defined once, here (the global options) or in
// the command table (each command's own); the parser, the help texts and the checks of the
// values are all made from these definitions.

#include <functional>
#include <map>
#include <optional>
#include <ostream>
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
    // The command's own options (--new-ip A.B.C.D, --open, ...): name to value ("" for a
    // flag). Holds only options of that command, and those with a default always.
    std::map<std::string, std::string> named;
    std::vector<std::string> rest;  // the command's positional words, in order
};

// Checks one value of an option; returns the operator's message when it is not acceptable.
using ValueCheck = std::function<std::optional<std::string>(const std::string& value)>;

struct OptionDef {
    std::string name = {};       // "--new-ip"
    std::string valueName = {};  // "A.B.C.D" as the help shows it; empty for a flag
    std::string help = {};
    // The accepted values, when they are a fixed set (shown in the help and offered by the
    // shell's completion); a value outside them is a usage error.
    std::vector<std::string> choices = {};
    std::string defaultValue = {};  // put into CliOptions::named when the option is not given
    bool required = false;
    ValueCheck check = {};  // further checks of the value (after choices)
};

struct PositionalDef {
    std::string name = {};  // "FILE"
    std::string help = {};
    bool many = false;  // FILE... (one or more)
};

// Which of the global options a command uses (shown in its own help and accepted after its
// name). The other global options are still accepted anywhere and ignored by the command.
enum Uses : unsigned {
    kUsesNothing = 0,
    kUsesAddressSearch = 1u << 0,  // --ip, --quiet-ms
    kUsesSelection = 1u << 1,      // --mac, --all, --password, and the address search
    kUsesVideoLogin = 1u << 2,     // --video-user, --video-password
    kUsesJson = 1u << 3,           // --json
    kUsesYes = 1u << 4,            // --yes
};
constexpr unsigned operator|(Uses a, Uses b) { return unsigned(a) | unsigned(b); }
constexpr unsigned operator|(unsigned a, Uses b) { return a | unsigned(b); }

// Exit status: 0 success, 1 an operation or device failed, 2 usage error.
using CommandHandler = std::function<int(const CliOptions&, std::ostream& out, std::ostream& err)>;

struct CommandDef {
    std::string name = {};
    std::string help = {};  // one line for the command list
    unsigned uses = kUsesNothing;
    std::vector<OptionDef> options = {};
    std::vector<PositionalDef> positionals = {};
    CommandHandler handler = {};
    // False for commands that take every word after their name themselves: global options
    // then go before the name only.
    bool acceptsGlobalsAfter = true;
    // Commands that talk to devices announce at start when paths cannot be pinned.
    bool reachesDevices = true;
};

// The global options: --password, --video-user, --video-password, --quiet-ms, --json, --yes,
// --mac, --ip, --all.
const std::vector<OptionDef>& globalOptions();

enum class ParseOutcome {
    Run,      // options and command are set
    Help,     // text is the help to print on stdout; exit 0
    Version,  // text is the version line; exit 0
    Error,    // text is the message and the usage to print on stderr; exit 2
};

struct ParsedCommandLine {
    ParseOutcome outcome = ParseOutcome::Error;
    CliOptions options;
    const CommandDef* command = nullptr;
    std::string text;
};

// Parses argv (without the program name) against the global options and the commands.
// "help" and "help COMMAND" are read as --help.
ParsedCommandLine parseCommandLine(const std::vector<CommandDef>& commands, const std::vector<std::string>& args);

// The help of the whole program (command empty) or of one command.
std::string helpText(const std::vector<CommandDef>& commands, const std::string& command = {});

// Parses against kswcfg's own commands; on a usage error returns nothing and sets error.
std::optional<CliOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// kswcfg's commands (the command table) and the version line "kswcfg 5.3".
const std::vector<CommandDef>& kswcfgCommands();
std::string versionText();

}  // namespace ksw::cli
