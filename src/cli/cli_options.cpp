/*
 * Builds kswcfg's CLI11 parser from the command definitions and the table of global options. Each
 * value is checked and stored into CliOptions as soon as it is parsed. A refusal is thrown as
 * RefusedValue and becomes a usage error followed by help text. parseCommandLine first rewrites
 * the words: a leading "help" becomes --help, and the words after "--" are set aside. After
 * parsing it classifies leftover words, counts the positionals and fills in the defaults, then
 * returns Run, Help, Version or Error with its text.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <memory>

namespace ksw::cli {

namespace {

// A value refused by its option's check, thrown out of the parser with the operator's message.
struct RefusedValue {
    std::string text;
};

// Every global is registered at top level. A subcommand also registers it when usedBy shares a bit
// with the command's uses, which lets it follow the command name.
struct GlobalOption {
    OptionDef def;
    unsigned usedBy;    // the Uses bits of the commands that show it in their help
    const char* group;  // the help's heading
    // Stores the value (empty for a flag) or returns why it is refused.
    std::optional<std::string> (*store)(CliOptions&, const std::string&);
};

constexpr const char* kSelectionGroup = "Device selection";
constexpr const char* kLoginGroup = "Login";
constexpr const char* kOptionsGroup = "Options";

// Each instantiation stores into one string field without any check.
template <std::string CliOptions::*field>
std::optional<std::string> setText(CliOptions& options, const std::string& value) {
    options.*field = value;
    return std::nullopt;
}
// The value is ignored. A flag only turns its field on.
template <bool CliOptions::*field>
std::optional<std::string> setFlag(CliOptions& options, const std::string&) {
    options.*field = true;
    return std::nullopt;
}

// Static because addGlobal's callbacks keep references to these entries for as long as the parser
// lives.
const std::vector<GlobalOption>& globals() {
    using Result = std::optional<std::string>;
    static const std::vector<GlobalOption> table = {
        {{"--mac", "AA:BB:CC:DD:EE:FF", "the device with this MAC address (repeatable)"}, kUsesSelection,
         kSelectionGroup,
         [](CliOptions& o, const std::string& v) -> Result {
             auto mac = parseMac(v);
             // Each --mac appends another address, so repeating the option selects several
             // devices.
             if (!mac) return "not a MAC address: \"" + v + "\" (expected AA:BB:CC:DD:EE:FF)";
             o.macs.push_back(*mac);
             return std::nullopt;
         }},
        {{"--ip", "A.B.C.D", "the device at this address, found by an address search (repeatable)"},
         kUsesAddressSearch | kUsesSelection, kSelectionGroup,
         [](CliOptions& o, const std::string& v) -> Result {
             auto ip = parseIp(v);
             if (!ip) return "not an IPv4 address: \"" + v + "\"";
             o.ips.push_back(*ip);
             return std::nullopt;
         }},
        {{"--all", "", "every device the search finds"}, kUsesSelection, kSelectionGroup, setFlag<&CliOptions::all>},
        {{"--quiet-ms", "N", "how long the search waits after the last new device, in milliseconds (default 5000)"},
         kUsesAddressSearch | kUsesSelection, kSelectionGroup,
         [](CliOptions& o, const std::string& v) -> Result {
             int ms = 0;
             // The whole word must be digits. "50ms" stops early and is refused, "+5" is rejected
             // by from_chars, "-5" parses but fails the sign test, and an overflow sets ec.
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
             if (ec != std::errc() || end != v.data() + v.size() || ms < 0)
                 return "--quiet-ms needs a number of milliseconds, not \"" + v + "\"";
             o.quietMs = ms;
             return std::nullopt;
         }},
        {{"--password", "P", "the switches' password, as entered with Unlock"}, kUsesSelection, kLoginGroup,
         setText<&CliOptions::password>},
        {{"--video-user", "U", "the video servers' user name"}, kUsesVideoLogin, kLoginGroup,
         setText<&CliOptions::videoUser>},
        {{"--video-password", "P", "the video servers' password"}, kUsesVideoLogin, kLoginGroup,
         setText<&CliOptions::videoPassword>},
        {{"--json", "", "machine-readable output"}, kUsesJson, kOptionsGroup, setFlag<&CliOptions::json>},
        {{"--yes", "", "answer the confirmation questions with Yes"}, kUsesYes, kOptionsGroup,
         setFlag<&CliOptions::yes>},
    };
    return table;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    // The separator goes only between words, so {"on","off"} joined with "|" gives "on|off", and
    // an empty list gives "".
    for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
    return text;
}

// The value as the help shows it: "A.B.C.D", or the choices "on|off".
std::string valueText(const OptionDef& def) {
    return def.valueName.empty() ? joined(def.choices, "|") : def.valueName;
}

// An option with neither a value name nor choices takes no value.
bool isFlag(const OptionDef& def) { return def.valueName.empty() && def.choices.empty(); }

std::optional<std::string> refusal(const OptionDef& def, const std::string& value) {
    // The choices are checked before the custom check. With choices {on, off}, "yes" gives: --x is
    // one of on, off, not "yes".
    if (!def.choices.empty() && std::find(def.choices.begin(), def.choices.end(), value) == def.choices.end())
        return def.name + " is one of " + joined(def.choices, ", ") + ", not \"" + value + "\"";
    return def.check ? def.check(value) : std::nullopt;
}

std::string optionHelp(const OptionDef& def) {
    // A non-empty default is appended, for example "... (default 5000)".
    return def.defaultValue.empty() ? def.help : def.help + " (default " + def.defaultValue + ")";
}

// CLI11's layout with our words: "--ip A.B.C.D" in the left column, "FILE..." in usage lines.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        // 32 columns of help for the option names. CLI11's labels are renamed to COMMAND and
        // Arguments.
        column_width(32);
        label("SUBCOMMAND", "COMMAND");
        label("Positionals", "Arguments");
    }
    std::string make_option_opts(const CLI::Option* opt) const override {
        // Positionals are given an empty type name, so only valued options show one after the
        // name.
        return opt->get_type_name().empty() ? std::string() : " " + opt->get_type_name();
    }
    std::string make_option_usage(const CLI::Option* opt) const override {
        // Adds "..." when the option takes more than one value, as in "FILE...".
        return opt->get_name(true, false) + (opt->get_expected_max() > 1 ? "..." : "");
    }
    // One blank line between the sections, where CLI11 puts two.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        // Each pass removes one newline from the first run of three or more. A run of four
        // therefore shrinks in two passes to two newlines, one blank line.
        for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }
};

// Adds one option to app; its values go through the check into store.
template <typename Store>
void addOption(CLI::App& app, const OptionDef& def, const std::string& group, Store store) {
    CLI::Option* option;
    if (isFlag(def)) {
        // A flag passes an empty string to store, matching GlobalOption's rule for flags.
        option = app.add_flag_callback(def.name, [store] { store(std::string()); }, optionHelp(def));
    } else {
        option = app.add_option_function<std::string>(
            def.name,
            [def, store](const std::string& value) {
                // The value is refused before store sees it, so nothing is recorded for a rejected
                // value.
                if (auto why = refusal(def, value)) throw RefusedValue{*why};
                store(value);
            },
            optionHelp(def));
        option->type_name(valueText(def));
        option->required(def.required);
    }
    // Values are taken in the order given (--mac A --mac B selects A first) and checked at once.
    option->trigger_on_parse()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->group(group);
}

void addGlobal(CLI::App& app, const GlobalOption& global, CliOptions& options) {
    // global and options are captured by reference. globals() is static, and options must outlive
    // the parse.
    addOption(app, global.def, global.group, [&global, &options](const std::string& value) {
        if (auto why = global.store(options, value)) throw RefusedValue{*why};
    });
}

constexpr const char* kProgramFooter =
    "Global options may also follow the command. Run 'kswcfg COMMAND --help' for a command's own options.\n"
    "Exit status: 0 success, 1 a device or file failed, 2 usage error. Messages go to stderr.";

// The command line's parser, built from the definitions; the options it fills live in options.
class CommandLine {
public:
    CommandLine(const std::vector<CommandDef>& commands, CliOptions& options)
        : app_("kswcfg finds the managed Ethernet switches and video servers on the local networks and configures "
               "them.",
               "kswcfg") {
        app_.formatter(std::make_shared<HelpFormatter>());
        app_.set_help_flag("-h,--help", "show this help and exit");
        app_.set_version_flag("--version", versionText(), "show the version and exit");
        // No command at all is allowed here so that --help and --version work alone.
        // parseCommandLine reports "no command given" itself.
        app_.require_subcommand(0, 1);
        app_.allow_extras();  // reported by CommandLine::firstUnexpected with our words
        app_.footer(kProgramFooter);
        // Globals come first, at top level. Each command then adds its own options and the globals
        // it uses.
        for (const GlobalOption& global : globals()) addGlobal(app_, global, options);
        for (const CommandDef& command : commands) addCommand(command, options);
    }

    CLI::App& app() { return app_; }
    const CommandDef* parsedCommand() const {
        // Returns the first parsed subcommand, or null when the words named none.
        for (const auto& [sub, def] : commands_)
            if (sub->parsed()) return def;
        return nullptr;
    }
    CLI::App* app(const CommandDef* def) {
        // Falls back to the top-level app when def is null or not found, which gives the program's
        // own help.
        for (const auto& [sub, d] : commands_)
            if (d == def) return sub;
        return &app_;
    }
    // The first word nobody took: an unknown option or a surplus argument.
    std::optional<std::string> firstUnexpected() const {
        // remaining(true) also collects the words left over by the subcommands.
        for (const std::string& word : app_.remaining(true))
            if (word != "--") return word;  // "--" itself ends the options; it is no argument
        return std::nullopt;
    }
    // The command whose own option this is, if any (for "--open does not apply to info").
    bool isOwnOptionOfAnyCommand(const std::string& name) const {
        // Checks every command, not only the parsed one. An option that only another command
        // defines is reported as not applying here.
        for (const auto& [sub, def] : commands_)
            for (const OptionDef& o : def->options)
                if (o.name == name) return true;
        return false;
    }

private:
    void addCommand(const CommandDef& def, CliOptions& options) {
        CLI::App* sub = app_.add_subcommand(def.name, def.help);
        sub->group("Commands");
        // With fallthrough, options unknown to the subcommand are handed to the top level, where
        // the global options are registered.
        sub->fallthrough(def.acceptsGlobalsAfter);
        std::string footer = "Exit status: 0 success, 1 a device or file failed, 2 usage error.";
        if (def.acceptsGlobalsAfter) footer = "The global options of 'kswcfg --help' are accepted too.\n" + footer;
        sub->footer(footer);
        for (const OptionDef& own : def.options) {
            addOption(*sub, own, kOptionsGroup,
                      [&options, name = own.name](const std::string& value) { options.named[name] = value; });
        }
        for (const GlobalOption& global : globals())
            if (global.usedBy & def.uses) addGlobal(*sub, global, options);
        for (const PositionalDef& positional : def.positionals) {
            CLI::Option* option;
            if (positional.many) {
                option = sub->add_option_function<std::vector<std::string>>(
                    positional.name,
                    [&options](const std::vector<std::string>& words) {
                        // All the words are appended in order, after any words already collected.
                        options.rest.insert(options.rest.end(), words.begin(), words.end());
                    },
                    positional.help);
            } else {
                option = sub->add_option_function<std::string>(
                    positional.name, [&options](const std::string& word) { options.rest.push_back(word); },
                    positional.help);
            }
            // Counted in parseCommandLine, together with the words after "--".
            option->type_name("");
        }
        // Stores a pointer into commands, so the caller's vector must outlive this parser and the
        // returned command pointer.
        commands_.emplace_back(sub, &def);
    }

    CLI::App app_;
    std::vector<std::pair<CLI::App*, const CommandDef*>> commands_;
};

std::string optionName(const std::string& word) { return word.substr(0, word.find('=')); }

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<CommandDef>& commands, const std::vector<std::string>& args) {
    ParsedCommandLine result;
    std::vector<std::string> words = args;
    // "help info" becomes "info --help". A lone "help" becomes "--help", which gives the program's
    // help.
    const bool helpWord = !words.empty() && words.front() == "help";
    if (helpWord) {
        words.erase(words.begin());
        words.emplace_back("--help");
    }
    // The words after "--" are the command's arguments even when they look like options.
    // CLI11 would hand them back to the program once the command's arguments are satisfied,
    // so they are set aside here and counted below.
    std::vector<std::string> afterMark;
    // Only the first "--" splits. Any later one stays among the words set aside as arguments.
    if (auto mark = std::find(words.begin(), words.end(), "--"); mark != words.end()) {
        afterMark.assign(mark + 1, words.end());
        words.erase(mark, words.end());
    }
    CommandLine line(commands, result.options);
    CLI::App& app = line.app();
    // Names the parsed command when there is one, then appends that command's help, or the
    // program's help otherwise.
    const auto usageError = [&](const std::string& message) {
        const CommandDef* command = line.parsedCommand();
        result.outcome = ParseOutcome::Error;
        result.text = (command ? "kswcfg " + command->name : std::string("kswcfg")) + ": " + message + "\n" +
                      (command ? line.app(command)->help("kswcfg") : app.help());
        return result;
    };
    const auto surplus = [&](const std::string& word) { return usageError("unexpected argument \"" + word + "\""); };
    const auto unexpected = [&](const std::string& word) {
        // A plain word, or a lone "-", is a surplus argument once a command is parsed, and an
        // unknown command before that.
        if (!word.starts_with("-") || word == "-")
            return line.parsedCommand() ? surplus(word) : usageError("unknown command \"" + word + "\"");
        // For example "kswcfg info --open", where some other command defines --open, reports that
        // --open does not apply.
        if (line.parsedCommand() && line.isOwnOptionOfAnyCommand(optionName(word)))
            return usageError(optionName(word) + " does not apply to this command");
        return usageError("unknown option " + optionName(word));
    };

    // "help foo" gives words {"foo", "--help"}. When foo is not a command it is reported as
    // unknown instead of showing the program's help.
    if (helpWord && words.size() > 1 &&
        std::none_of(commands.begin(), commands.end(), [&](const CommandDef& c) { return c.name == words.front(); }))
        return unexpected(words.front());

    // CLI11 wants the words last to first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const RefusedValue& refused) {
        // The text thrown by a store or check callback becomes the message.
        return usageError(refused.text);
    } catch (const CLI::CallForHelp&) {
        result.outcome = ParseOutcome::Help;
        result.text = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.outcome = ParseOutcome::Version;
        result.text = versionText() + "\n";
        return result;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--ip: 1 required A.B.C.D missing": the value is missing.
        const std::string what = e.what();
        return usageError(what.substr(0, what.find(':')) + " needs a value");
    } catch (const CLI::RequiredError& e) {
        // Stray words are reported first, because a misplaced word may be why a required option
        // went missing.
        if (auto word = line.firstUnexpected()) return unexpected(*word);
        return usageError(e.what());
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    if (auto word = line.firstUnexpected()) return unexpected(*word);
    result.command = line.parsedCommand();
    if (!result.command) {
        // Words after "--" with no command are reported as a surplus argument rather than as a
        // missing command.
        if (!afterMark.empty()) return surplus(afterMark.front());
        return usageError("no command given");
    }
    std::vector<std::string>& rest = result.options.rest;
    // The words after "--" follow the positionals CLI11 has already collected.
    rest.insert(rest.end(), afterMark.begin(), afterMark.end());
    const std::vector<PositionalDef>& wanted = result.command->positionals;
    // With two positionals wanted and one word given, the second positional's name is reported as
    // required.
    if (rest.size() < wanted.size()) return usageError(wanted[rest.size()].name + " is required");
    const bool many = std::any_of(wanted.begin(), wanted.end(), [](const PositionalDef& p) { return p.many; });
    // Extra words are surplus only when no positional accepts many. Otherwise they all stay in
    // rest.
    if (!many && rest.size() > wanted.size()) return surplus(rest[wanted.size()]);
    result.options.command = result.command->name;
    for (const OptionDef& own : result.command->options)
        if (!own.defaultValue.empty()) result.options.named.emplace(own.name, own.defaultValue);
    result.outcome = ParseOutcome::Run;
    return result;
}

// Returns the help text of the command, or of the program when command is empty. An unknown
// command name yields the error text instead.
std::string helpText(const std::vector<CommandDef>& commands, const std::string& command) {
    std::vector<std::string> args;
    if (!command.empty()) args.push_back(command);
    args.emplace_back("--help");
    return parseCommandLine(commands, args).text;
}

std::optional<CliOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    ParsedCommandLine parsed = parseCommandLine(kswcfgCommands(), args);
    if (parsed.outcome != ParseOutcome::Run) {
        // Any outcome other than Run, including help and version, comes back as an error carrying
        // only the first line of its text.
        error = parsed.text.substr(0, parsed.text.find('\n'));
        return std::nullopt;
    }
    return std::move(parsed.options);
}

// KSWCFG_VERSION is a string macro supplied at build time.
std::string versionText() { return std::string("kswcfg ") + KSWCFG_VERSION; }

}  // namespace ksw::cli
