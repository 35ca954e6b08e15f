#include <map>

#include "cli/entry_points.h"
#include "cli/config_commands.h"
#include "cli/convert_command.h"
#include "cli/device_commands.h"
#include "platform/pinning.h"

namespace ksw::cli {

namespace {

const char* const kUsage =
    "usage: kswcfg [global options] COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  search [--ip A.B.C.D]...          find devices and print the device list\n"
    "  info                              details of each selected device\n"
    "  modify-ip [--new-ip A] [--netmask A] [--gateway A] [--dns1 A] [--dns2 A]\n"
    "            [--mode disable|dhcp|bootp|enable] [--yes]\n"
    "                                    change one device's network settings\n"
    "  password --old P --new P          change the password of each selected switch\n"
    "  unlock --password P               check the password of each selected switch\n"
    "  set-default, clear-nova30         service commands for each selected switch\n"
    "  set-eot-flag [--eot on|off] [--hours N]\n"
    "  web [--open]                      the web console address of one device\n"
    "  export FILE                       one device's configuration into FILE\n"
    "  import FILE [--yes]               FILE into each selected device; --yes applies\n"
    "                                    the network changes it makes\n"
    "  convert [--mode both|video|audio] FILE...   PES recordings to AVI files beside them\n"
    "\n"
    "global options:\n"
    "  --password P          switch password        --video-user U / --video-password P\n"
    "  --quiet-ms N          search quiet period in milliseconds (default 5000)\n"
    "  --json                machine-readable output\n"
    "  --yes                 answer confirmation questions with Yes\n"
    "  --mac AA:BB:CC:DD:EE:FF, --ip A.B.C.D (repeatable), --all   device selection\n";

using Command = int (*)(const CliOptions&, std::ostream&, std::ostream&);

// convert takes its own words (options and files) as they were given.
int runConvert(const CliOptions& options, std::ostream& out, std::ostream& err) {
    return runConvertCommand(options.rest, out, err);
}

const std::map<std::string, Command>& commandTable() {
    static const std::map<std::string, Command> table = {
        {"search", runSearchCommand},
        {"export", runExportCommand},
        {"import", runImportCommand},
        {"convert", runConvert},
        {"info", runInfoCommand},
        {"modify-ip", runModifyIpCommand},
        {"password", runPasswordCommand},
        {"unlock", runUnlockCommand},
        {"set-default", runSetDefaultCommand},
        {"clear-nova30", runClearNova30Command},
        {"set-eot-flag", runSetEotFlagCommand},
        {"web", runWebCommand},
    };
    return table;
}

}  // namespace

int runKswcfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string error;
    auto options = parseCommandLine(args, error, {"convert"});
    if (!options) {
        err << "kswcfg: " << error << "\n" << kUsage;
        return 2;
    }
    auto command = commandTable().find(options->command);
    if (command == commandTable().end()) {
        err << "kswcfg: unknown command \"" << options->command << "\"\n" << kUsage;
        return 2;
    }
    // Paths are pinned only for device commands.
    if (options->command != "convert" && !pinningAvailable()) err << pinningUnavailableNotice() << '\n';
    return command->second(*options, out, err);
}

}  // namespace ksw::cli
