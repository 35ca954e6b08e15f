// kswcfg's command table: each command is one entry (name, help, options, handler). The
// parser, `kswcfg --help`, `kswcfg COMMAND --help` and the checks of the option values are
// all made from it; the man page kswcfg(1) and the shell completion follow it.

#include "cli/cli_options.h"
#include "cli/entry_points.h"
#include "cli/config_commands.h"
#include "cli/convert_command.h"
#include "cli/device_commands.h"
#include "cli/upgrade_command.h"
#include "platform/pinning.h"

namespace ksw::cli {

namespace {

// An option whose value is a dotted IPv4 address.
OptionDef addressOption(const std::string& name, const std::string& help) {
    // The check lambda captures name by value, since it outlives this call. It returns nothing
    // when parseIp accepts the text, else the message.
    return {.name = name,
            .valueName = "A.B.C.D",
            .help = help,
            .check = [name](const std::string& v) -> std::optional<std::string> {
                if (parseIp(v)) return std::nullopt;
                return name + " needs an IPv4 address, not \"" + v + "\"";
            }};
}

// Commands that act on selected devices and can print JSON.
constexpr unsigned kDevices = kUsesSelection | kUsesJson;

// convert reads its own words, as they were given.
int runConvert(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // Rebuilds the word list runConvertCommand parses: --mode and its value, a "--" separator,
    // then the recordings as given.
    std::vector<std::string> words = {"--mode", options.named.at("--mode"), "--"};
    words.insert(words.end(), options.rest.begin(), options.rest.end());
    return runConvertCommand(words, out, err);
}

}  // namespace

const std::vector<CommandDef>& kswcfgCommands() {
    // A function-local static, built once on its first call, so the parser and the help text share
    // one table. convert is the only entry that reaches no device and takes no global options
    // after its words.
    static const std::vector<CommandDef> table = {
        {.name = "search",
         .help = "find the devices and print the device list",
         .uses = kUsesAddressSearch | kUsesJson,
         .handler = runSearchCommand},
        {.name = "info",
         .help = "the details of each selected device (information text, modules)",
         .uses = kDevices,
         .handler = runInfoCommand},
        {.name = "modify-ip",
         .help = "change one device's network settings",
         .uses = kUsesSelection | kUsesYes,
         .options = {addressOption("--new-ip", "the new IP address"), addressOption("--netmask", "the new netmask"),
                     addressOption("--gateway", "the new gateway"), addressOption("--dns1", "the new first name server"),
                     addressOption("--dns2", "the new second name server"),
                     {.name = "--mode",
                      .help = "address assignment (enable on LX6008 switches, dhcp or bootp on the others)",
                      .choices = {"disable", "dhcp", "bootp", "enable"}}},
         .handler = runModifyIpCommand},
        {.name = "password",
         .help = "change the password of each selected switch",
         .uses = kDevices,
         .options = {{.name = "--old", .valueName = "P", .help = "the current password", .required = true},
                     {.name = "--new", .valueName = "P", .help = "the new password", .required = true}},
         .handler = runPasswordCommand},
        {.name = "unlock",
         .help = "check --password on each selected switch",
         .uses = kDevices,
         .handler = runUnlockCommand},
        {.name = "set-default",
         .help = "send Set Default to each selected switch",
         .uses = kDevices,
         .handler = runSetDefaultCommand},
        {.name = "clear-nova30",
         .help = "send Clear Nova30 to each selected switch",
         .uses = kDevices,
         .handler = runClearNova30Command},
        {.name = "set-eot-flag",
         .help = "set the EOT flag and burn hours of each selected switch",
         .uses = kDevices,
         .options = {{.name = "--eot", .help = "the EOT flag (default on)", .choices = {"on", "off"}},
                     {.name = "--hours",
                      .valueName = "N",
                      .help = "burn hours, 1 to 255 (default EOTTime of the settings file, else 40)"}},
         .handler = runSetEotFlagCommand},
        {.name = "web",
         .help = "the web console address of one device",
         .uses = kUsesSelection,
         .options = {{.name = "--open", .help = "open it in the desktop's browser"}},
         .handler = runWebCommand},
        {.name = "export",
         .help = "one device's configuration into FILE",
         .uses = kDevices,
         .positionals = {{"FILE", "the configuration file to write"}},
         .handler = runExportCommand},
        {.name = "import",
         .help = "FILE into each selected device; --yes applies the network changes it makes",
         .uses = kDevices | kUsesYes | kUsesVideoLogin,
         .positionals = {{"FILE", "the configuration file to read"}},
         .handler = runImportCommand},
        {.name = "upgrade",
         .help = "upload a firmware image to each selected device",
         .uses = kDevices | kUsesVideoLogin,
         .options = {{.name = "--kind",
                      .help = "what the image is",
                      .choices = {"firmware", "bios", "fbbin", "nova30"},
                      .defaultValue = "firmware"}},
         .positionals = {{"IMAGE", "the image file (*.rom, *.bin, *.n30)"}},
         .handler = runUpgradeCommand},
        {.name = "convert",
         .help = "PES recordings to AVI files beside them",
         .options = {{.name = "--mode",
                      .help = "the streams to write",
                      .choices = {"both", "video", "audio"},
                      .defaultValue = "both"}},
         .positionals = {{"FILE", "the recordings", true}},
         .handler = runConvert,
         .acceptsGlobalsAfter = false,
         .reachesDevices = false},
    };
    // The reference stays valid for the program's lifetime, so ParsedCommandLine can point into
    // it.
    return table;
}

int runKswcfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::vector<CommandDef>& commands = kswcfgCommands();
    // With no arguments at all, the full help goes to err and the exit status is 2.
    if (args.empty()) {
        err << helpText(commands);
        return 2;
    }
    ParsedCommandLine parsed = parseCommandLine(commands, args);
    // Help and version text go to out with status 0; parse errors go to err with status 2.
    switch (parsed.outcome) {
    case ParseOutcome::Help:
    case ParseOutcome::Version:
        out << parsed.text;
        return 0;
    case ParseOutcome::Error:
        err << parsed.text;
        return 2;
    case ParseOutcome::Run:
        break;
    }
    // This is only a notice; the command still runs without pinning.
    if (parsed.command->reachesDevices && !pinningAvailable()) err << pinningUnavailableNotice() << '\n';
    // The handler's return value becomes the exit status unchanged.
    return parsed.command->handler(parsed.options, out, err);
}

}  // namespace ksw::cli
