/*
 * Tests of the kswcfg command line. Parsing goes through parseCommandLine over the kswcfgCommands
 * table, and whole runs go through runKswcfg with string streams in place of stdout and stderr. A
 * run ends in one of three ways: a parsed command to run, help or version text, or a usage error.
 * A usage error exits with 2 and prints its message on the first stderr line, followed by the
 * usage text. The last test builds its own one-command table to show that an entry alone supplies
 * options, value checks, defaults, help and the handler.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_options.h"
#include "cli/entry_points.h"

namespace ksw::cli {
namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Both streams are captured, so a test can check that an error leaves stdout empty and help leaves
// stderr empty.
Outcome kswcfg(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runKswcfg(args, out, err);
    return {status, out.str(), err.str()};
}

// Only parses, so no handler runs and nothing goes to the network.
ParsedCommandLine parse(const std::vector<std::string>& args) { return parseCommandLine(kswcfgCommands(), args); }

TEST(CommandLine, GlobalOptionsBeforeAndAfterTheCommand) {
    // Global options are accepted before and after the command name, and --mac given twice keeps
    // both values in order. The "=" form of --quiet-ms is parsed as well.
    auto parsed = parse({"--json", "--mac", "aa-bb-cc-dd-ee-0f", "set-eot-flag", "--ip", "10.0.0.5", "--mac",
                         "02:00:00:00:00:01", "--quiet-ms=1200", "--password", "pw", "--eot", "off", "--all",
                         "--video-user", "operator"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.text;
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.command, "set-eot-flag");
    EXPECT_TRUE(o.json);
    EXPECT_TRUE(o.all);
    EXPECT_FALSE(o.yes);
    EXPECT_EQ(o.quietMs, 1200);
    EXPECT_EQ(o.password, "pw");
    EXPECT_EQ(o.videoUser, "operator");  // a global the command does not use is still taken
    ASSERT_EQ(o.ips.size(), 1u);
    EXPECT_EQ(formatIp(o.ips[0]), "10.0.0.5");
    // In the order given, across the command's name.
    ASSERT_EQ(o.macs.size(), 2u);
    // A lowercase, dash-separated MAC is normalised to uppercase with colons.
    EXPECT_EQ(formatMac(o.macs[0]), "AA:BB:CC:DD:EE:0F");
    EXPECT_EQ(formatMac(o.macs[1]), "02:00:00:00:00:01");
    // Only the command's own options go into named; globals land in their fields.
    EXPECT_EQ(o.named, (std::map<std::string, std::string>{{"--eot", "off"}}));
    EXPECT_TRUE(o.rest.empty());
}

TEST(CommandLine, OwnOptionsAndWordsOfEachCommand) {
    auto web = parse({"web", "--open", "--ip", "192.0.2.10"});
    ASSERT_EQ(web.outcome, ParseOutcome::Run) << web.text;
    // A flag that takes no value is stored with an empty string.
    EXPECT_EQ(web.options.named, (std::map<std::string, std::string>{{"--open", ""}}));

    auto import = parse({"import", "--all", "plant.ini", "--yes"});
    ASSERT_EQ(import.outcome, ParseOutcome::Run) << import.text;
    // --yes after the file name is still read as an option.
    EXPECT_EQ(import.options.rest, std::vector<std::string>{"plant.ini"});
    EXPECT_TRUE(import.options.yes);

    // convert's default mode is filled in; after "--" a word is a file even when it looks
    // like an option.
    auto convert = parse({"--json", "convert", "a.pes", "--", "-b.pes", "--mode"});
    ASSERT_EQ(convert.outcome, ParseOutcome::Run) << convert.text;
    EXPECT_EQ(convert.options.rest, (std::vector<std::string>{"a.pes", "-b.pes", "--mode"}));
    EXPECT_EQ(convert.options.named.at("--mode"), "both");
    EXPECT_EQ(parse({"convert", "--mode", "audio", "a.pes"}).options.named.at("--mode"), "audio");
}

TEST(CommandLine, UsageErrorsNameTheFaultAndExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line on stderr
    };
    // Errors met before the command name carry no command in the prefix ("kswcfg:"), and later
    // ones name it. An option given to a command that does not accept it is told apart from an
    // option that does not exist.
    const Case cases[] = {
        {{"--json"}, "kswcfg: no command given"},
        {{"frobnicate"}, "kswcfg: unknown command \"frobnicate\""},
        {{"help", "frobnicate"}, "kswcfg: unknown command \"frobnicate\""},
        {{"--frobnicate", "search"}, "kswcfg search: unknown option --frobnicate"},
        {{"search", "--frobnicate=1"}, "kswcfg search: unknown option --frobnicate"},
        {{"info", "--open"}, "kswcfg info: --open does not apply to this command"},
        {{"search", "extra"}, "kswcfg search: unexpected argument \"extra\""},
        {{"export", "a.ini", "b.ini", "--all"}, "kswcfg export: unexpected argument \"b.ini\""},
        {{"search", "--ip"}, "kswcfg search: --ip needs a value"},
        {{"info", "--all", "--mac"}, "kswcfg info: --mac needs a value"},
        {{"search", "--ip", "10.0.0.256"}, "kswcfg search: not an IPv4 address: \"10.0.0.256\""},
        {{"--mac", "00:11:22:33:44", "info"},
         "kswcfg: not a MAC address: \"00:11:22:33:44\" (expected AA:BB:CC:DD:EE:FF)"},
        {{"search", "--quiet-ms", "-1"}, "kswcfg search: --quiet-ms needs a number of milliseconds, not \"-1\""},
        {{"modify-ip", "--all", "--gateway", "10.1.1"}, "kswcfg modify-ip: --gateway needs an IPv4 address, not \"10.1.1\""},
        {{"modify-ip", "--mode", "static"}, "kswcfg modify-ip: --mode is one of disable, dhcp, bootp, enable, not \"static\""},
        {{"password", "--all", "--new", "x"}, "kswcfg password: --old is required"},
        {{"export", "--all"}, "kswcfg export: FILE is required"},
        {{"convert"}, "kswcfg convert: FILE is required"},
        {{"export", "--all", "--", "a.ini", "-b.ini"}, "kswcfg export: unexpected argument \"-b.ini\""},
        // convert takes its own words: global options go before its name.
        {{"convert", "--json", "a.pes"}, "kswcfg convert: unknown option --json"},
    };
    for (const Case& c : cases) {
        const Outcome run = kswcfg(c.args);
        // Every usage error must exit 2, keep stdout empty and start stderr with the exact
        // message.
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
        // The usage of the command (or of the program) follows.
        EXPECT_NE(run.err.find("Usage: kswcfg"), std::string::npos) << c.message;
    }
    // Running with no words at all also exits 2, and prints the program usage with its command
    // list.
    EXPECT_EQ(kswcfg({}).status, 2);
    EXPECT_NE(kswcfg({}).err.find("Commands:"), std::string::npos);
}

TEST(CommandLine, HelpOfTheProgramAndOfEachCommand) {
    const Outcome program = kswcfg({"--help"});
    ASSERT_EQ(program.status, 0);
    EXPECT_EQ(program.err, "");
    EXPECT_EQ(kswcfg({"help"}).out, program.out);
    // Each global option is looked up with two spaces before it and one after, as a help line
    // starts.
    for (const char* global : {"--mac", "--ip", "--all", "--password", "--video-user", "--video-password",
                               "--quiet-ms", "--json", "--yes", "--version"})
        EXPECT_NE(program.out.find(std::string("  ") + global + " "), std::string::npos) << global;

    // Every table entry must appear in the program help as its own indented line, and its own help
    // must show each option and positional.
    for (const CommandDef& command : kswcfgCommands()) {
        EXPECT_NE(program.out.find("\n  " + command.name + " "), std::string::npos) << command.name;
        const Outcome help = kswcfg({command.name, "--help"});
        ASSERT_EQ(help.status, 0) << command.name;
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find("Usage: kswcfg " + command.name + " "), std::string::npos) << help.out;
        for (const OptionDef& option : command.options)
            EXPECT_NE(help.out.find("  " + option.name), std::string::npos) << command.name << ' ' << option.name;
        for (const PositionalDef& positional : command.positionals)
            EXPECT_NE(help.out.find(" " + positional.name), std::string::npos) << command.name;
        // "help COMMAND" is the same.
        EXPECT_EQ(kswcfg({"help", command.name}).out, help.out);
    }
    // A command's help shows the global options it uses, and only those.
    const std::string search = kswcfg({"search", "--help"}).out;
    EXPECT_NE(search.find("--quiet-ms N"), std::string::npos);
    EXPECT_EQ(search.find("--all"), std::string::npos);
    EXPECT_NE(kswcfg({"modify-ip", "--help"}).out.find("--mode disable|dhcp|bootp|enable"), std::string::npos);
    EXPECT_NE(kswcfg({"convert", "--help"}).out.find("Usage: kswcfg convert [OPTIONS] FILE..."), std::string::npos);
}

TEST(CommandLine, Version) {
    const Outcome run = kswcfg({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, versionText() + "\n");
    // Only the shape is checked, a "kswcfg " prefix and some digit, so the test holds for any
    // version number.
    EXPECT_TRUE(run.out.starts_with("kswcfg ")) << run.out;
    EXPECT_NE(run.out.find_first_of("0123456789"), std::string::npos) << run.out;
}

// A command is one entry of a table: its options, checks, defaults and handler.
TEST(CommandLine, ACommandIsOneEntry) {
    std::string seenImage, seenKind;
    // --kind shows a value limited to listed choices with a default, and --retries shows a value
    // checked by a function.
    const std::vector<CommandDef> commands = {
        {.name = "upload",
         .help = "send an image",
         .uses = kUsesSelection,
         .options = {{.name = "--kind", .help = "the image", .choices = {"firmware", "bios"}, .defaultValue = "firmware"},
                     {.name = "--retries", .valueName = "N", .help = "tries",
                      .check = [](const std::string& v) -> std::optional<std::string> {
                          // The check returns the error text to report, or nullopt to accept the
                          // value.
                          if (v == "0") return "--retries needs at least one try";
                          return std::nullopt;
                      }}},
         .positionals = {{"IMAGE", "the image file"}},
         .handler = [&](const CliOptions& o, std::ostream&, std::ostream&) {
             seenImage = o.rest.at(0);
             seenKind = o.named.at("--kind");
             return 0;
         }},
    };
    // --kind is not given, so the handler must see its default, "firmware".
    auto parsed = parseCommandLine(commands, {"upload", "--all", "fw.rom"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.text;
    std::ostringstream out, err;
    EXPECT_EQ(parsed.command->handler(parsed.options, out, err), 0);
    EXPECT_EQ(seenImage, "fw.rom");
    EXPECT_EQ(seenKind, "firmware");

    EXPECT_EQ(parseCommandLine(commands, {"upload", "--kind", "bios", "x"}).options.named.at("--kind"), "bios");
    // A failing check ends parsing with an Error, whose text starts with the command prefix and
    // the check's own message.
    parsed = parseCommandLine(commands, {"upload", "--retries", "0", "x"});
    EXPECT_EQ(parsed.outcome, ParseOutcome::Error);
    EXPECT_TRUE(parsed.text.starts_with("kswcfg upload: --retries needs at least one try\n")) << parsed.text;
    // Help text is made from the same entry: choices joined by "|", the default in parentheses,
    // and positionals in the usage line.
    const std::string help = helpText(commands, "upload");
    EXPECT_NE(help.find("--kind firmware|bios"), std::string::npos) << help;
    EXPECT_NE(help.find("(default firmware)"), std::string::npos) << help;
    EXPECT_NE(help.find("Usage: kswcfg upload [OPTIONS] IMAGE"), std::string::npos) << help;
}

}  // namespace
}  // namespace ksw::cli
