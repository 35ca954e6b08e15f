#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>

namespace ksw::cli {

namespace {

bool parseInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

const std::vector<std::string>& commandValueOptions() {
    static const std::vector<std::string> names = {"--old",  "--new",  "--new-ip", "--netmask", "--gateway",
                                                   "--dns1", "--dns2", "--mode",   "--eot",     "--hours", "--kind"};
    return names;
}

const std::vector<std::string>& commandFlagOptions() {
    static const std::vector<std::string> names = {"--open"};
    return names;
}

std::optional<CliOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error,
                                           const std::vector<std::string>& passThrough) {
    CliOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!options.command.empty() &&
            contains(passThrough, options.command)) {
            options.rest.assign(args.begin() + static_cast<long>(i), args.end());
            break;
        }
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = word + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (word == "--json") {
            options.json = true;
        } else if (word == "--yes") {
            options.yes = true;
        } else if (word == "--all") {
            options.all = true;
        } else if (word == "--password" || word == "--video-user" || word == "--video-password") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            (word == "--password" ? options.password : word == "--video-user" ? options.videoUser : options.videoPassword) = *v;
        } else if (word == "--quiet-ms") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (!parseInt(*v, options.quietMs) || options.quietMs < 0) {
                error = "--quiet-ms needs a number of milliseconds, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (word == "--mac") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto mac = parseMac(*v);
            if (!mac) {
                error = "not a MAC address: \"" + *v + "\" (expected AA:BB:CC:DD:EE:FF)";
                return std::nullopt;
            }
            options.macs.push_back(*mac);
        } else if (word == "--ip") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto ip = parseIp(*v);
            if (!ip) {
                error = "not an IPv4 address: \"" + *v + "\"";
                return std::nullopt;
            }
            options.ips.push_back(*ip);
        } else if (contains(commandValueOptions(), word)) {
            const std::string* v = value();
            if (!v) return std::nullopt;
            options.named[word] = *v;
        } else if (contains(commandFlagOptions(), word)) {
            options.named[word] = "";
        } else if (word.starts_with("--")) {
            error = "unknown option " + word;
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = word;
        } else {
            options.rest.push_back(word);
        }
    }
    if (options.command.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    return options;
}

}  // namespace ksw::cli
