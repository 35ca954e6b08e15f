/*
 * Turns plant JSON text into a list of device configurations. parsePlant parses with comments
 * allowed, requires a "devices" array and hands each element to parseDevice. parseDevice requires
 * modelId and mac, then sends each key to its reader from the fieldReaders table; readers write
 * straight into one config and set a reason on failure. The first failure stops the whole plant,
 * with a message prefixed by "devices[i]." and the key. Block items are checked last, against the
 * settings block chosen by the model and firmware, because those keys may come in any order.
 */
#include "sim/plant_file.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/block_layout.h"
#include "config/generations.h"
#include "sim/flash_receiver.h"

namespace ksw {

namespace {

using Json = nlohmann::json;
// Reads one key's value into the config; false with *why set when the value is not valid.
using FieldReader = std::function<bool(const Json&, SimDeviceConfig&, std::string*)>;

// A whole decimal or "0x" hexadecimal number in text.
std::optional<uint64_t> numberInText(std::string_view text) {
    // Examples: "0x3508" gives 0x3508 and "12" gives 12. "0x" alone is read as decimal and fails
    // at the x. from_chars takes no sign or space, so "+12", "-1" and " 12" fail.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Empty text, a value past 64 bits, or trailing characters all give nothing, so "12abc" is
    // refused rather than read as 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A non-negative integer up to max: a JSON number, or (allowText) a decimal or hex string.
bool readUnsigned(const Json& j, uint64_t max, bool allowText, uint64_t* out, std::string* why) {
    std::optional<uint64_t> value;
    // Negative and fractional JSON numbers are not unsigned, so value stays empty and the call
    // fails.
    if (j.is_number_unsigned()) value = j.get<uint64_t>();
    // A string counts only when allowText is set; otherwise it is refused like any other type.
    if (allowText && j.is_string()) value = numberInText(j.get<std::string>());
    if (!value || *value > max) {
        *why = "expected a whole number from 0 to " + std::to_string(max) +
               (allowText ? " (or a string such as \"0x3508\")" : "");
        return false;
    }
    *out = *value;
    return true;
}

// The cast below keeps the value whole only when max fits T, e.g. 0xFF for flags.
template <typename T>
FieldReader unsignedField(T SimDeviceConfig::*member, uint64_t max, bool allowText = false) {
    return [=](const Json& j, SimDeviceConfig& c, std::string* why) {
        uint64_t v = 0;
        if (!readUnsigned(j, max, allowText, &v, why)) return false;
        c.*member = static_cast<T>(v);
        return true;
    };
}

FieldReader textField(std::string SimDeviceConfig::*member, size_t maxChars) {
    return [=](const Json& j, SimDeviceConfig& c, std::string* why) {
        // The length is the byte count of the UTF-8 text.
        if (!j.is_string() || j.get<std::string>().size() > maxChars) {
            *why = "expected a text of at most " + std::to_string(maxChars) + " characters";
            return false;
        }
        c.*member = j.get<std::string>();
        return true;
    };
}

FieldReader addressField(uint32_t SimDeviceConfig::*member) {
    return [=](const Json& j, SimDeviceConfig& c, std::string* why) {
        // A value that is not a string, and text that parseIp refuses, both give the error below.
        auto addr = j.is_string() ? parseIp(j.get<std::string>()) : std::nullopt;
        if (!addr) {
            *why = "expected a dotted IPv4 address such as \"192.168.1.10\"";
            return false;
        }
        c.*member = *addr;
        return true;
    };
}

FieldReader choiceField(int SimDeviceConfig::*member, std::vector<int> allowed) {
    return [=](const Json& j, SimDeviceConfig& c, std::string* why) {
        // Only a JSON integer equal to an allowed value is taken; 1.0 or "1" fail.
        for (int a : allowed) {
            if (j.is_number_integer() && j.get<int64_t>() == a) {
                c.*member = a;
                return true;
            }
        }
        *why = "expected one of";
        for (int a : allowed) *why += " " + std::to_string(a);
        return false;
    };
}

bool readMac(const Json& j, SimDeviceConfig& c, std::string* why) {
    auto mac = j.is_string() ? parseMac(j.get<std::string>()) : std::nullopt;
    if (!mac) {
        *why = "expected \"AA:BB:CC:DD:EE:FF\"";
        return false;
    }
    c.mac = *mac;
    return true;
}

// "1.2.3" or "1.2": hexadecimal major, minor and release as the information view shows them;
// a number is taken as the whole version word.
bool readFirmware(const Json& j, SimDeviceConfig& c, std::string* why) {
    *why = "expected \"major.minor[.release]\" in hexadecimal (e.g. \"1.2.3\") or a number";
    // readUnsigned replaces the message set above with its own range message when the number is
    // refused.
    if (j.is_number()) {
        uint64_t v = 0;
        if (!readUnsigned(j, 0xFFFFFFFF, false, &v, why)) return false;
        c.firmwareVersion = static_cast<uint32_t>(v);
        return true;
    }
    // A trailing dot is refused here because getline yields no empty last part for it, so "1.2."
    // would otherwise pass as "1.2".
    if (!j.is_string() || j.get<std::string>().ends_with('.')) return false;
    std::stringstream in(j.get<std::string>());
    std::string part;
    uint32_t version = 0;
    int parts = 0;
    while (std::getline(in, part, '.')) {
        // Each part must be one or two hexadecimal digits, read in base 16 through the 0x prefix:
        // "1a" gives 0x1A, while "123" and an empty part (as in "1..2") are refused.
        auto v = part.size() <= 2 ? numberInText("0x" + part) : std::nullopt;
        if (!v || ++parts > 3) return false;
        // Part 1 goes to bits 24-31, part 2 to bits 16-23 and part 3 to bits 8-15: "1.2.3" gives
        // 0x01020300 and "1.2" gives 0x01020000.
        version |= static_cast<uint32_t>(*v) << (24 - 8 * (parts - 1));
    }
    // A single part such as "1" is refused.
    if (parts < 2) return false;
    c.firmwareVersion = version;
    return true;
}

bool readModules(const Json& j, SimDeviceConfig& c, std::string* why) {
    *why = "expected [{\"slot\": 0-7, \"name\": up to 16 characters, \"desc\": up to 120}, ...]"
           " with each slot once";
    if (!j.is_array()) return false;
    for (const Json& m : j) {
        if (!m.is_object() || !m.contains("slot") || !m["slot"].is_number_unsigned()) return false;
        uint64_t slot = m["slot"].get<uint64_t>();
        // A slot given twice is caught because its first entry already set fitted. The slot > 7
        // test comes first, so modules is never indexed past slot 7.
        if (slot > 7 || c.modules[slot].fitted) return false;
        SimModule& module = c.modules[slot];
        module.fitted = true;
        // Only name and desc may follow slot; a missing one leaves that field as it was.
        for (const auto& [key, value] : m.items()) {
            if (key == "slot") continue;
            size_t max = key == "name" ? kSimModuleNameMax : kSimModuleDescMax;
            if ((key != "name" && key != "desc") || !value.is_string() ||
                value.get<std::string>().size() > max)
                return false;
            (key == "name" ? module.name : module.desc) = value.get<std::string>();
        }
    }
    return true;
}

template <typename E>
bool readEnum(const Json& j, const std::map<std::string, E>& names, E* out, std::string* why) {
    // Names match exactly, so case counts. On failure the message lists every name in the map's
    // sorted order.
    auto it = j.is_string() ? names.find(j.get<std::string>()) : names.end();
    if (it == names.end()) {
        *why = "expected one of";
        for (const auto& [name, value] : names) *why += " \"" + name + "\"";
        return false;
    }
    *out = it->second;
    return true;
}

const std::map<std::string, CommandFault>& commandFaultNames() {
    static const std::map<std::string, CommandFault> names = {
        {"none", CommandFault::None},
        {"refuse", CommandFault::Refuse},
        {"oneByteSegments", CommandFault::OneByteSegments},
        {"wrongCode", CommandFault::WrongCode},
        {"wrongStatus", CommandFault::WrongStatus},
        {"closeMidAnswer", CommandFault::CloseMidAnswer},
        {"oversizedLength", CommandFault::OversizedLength},
        {"endlessAnswer", CommandFault::EndlessAnswer},
        {"stopAnswering", CommandFault::StopAnswering},
        {"reset", CommandFault::Reset}};
    return names;
}

bool readFaults(const Json& j, SimDeviceConfig& c, std::string* why) {
    static const std::map<std::string, DiscoveryFault> discovery = {
        {"none", DiscoveryFault::None},
        {"silent", DiscoveryFault::Silent},
        {"wrongLength", DiscoveryFault::WrongLength},
        {"wrongType", DiscoveryFault::WrongType},
        {"wrongSequence", DiscoveryFault::WrongSequence},
        {"wrongInterface", DiscoveryFault::WrongInterface},
        {"unknownModel", DiscoveryFault::UnknownModel}};
    static const std::map<std::string, InfoFault> info = {{"none", InfoFault::None},
                                                          {"silent", InfoFault::Silent},
                                                          {"strayFirst", InfoFault::StrayFirst},
                                                          {"badByte1", InfoFault::BadByte1},
                                                          {"wrongLength", InfoFault::WrongLength}};
    if (!j.is_object()) {
        *why = "expected {\"discovery\": ..., \"info\": ..., \"command\": ..., \"delayMs\": ...}";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        std::string inner;
        uint64_t number = 0;
        // Each key picks its reader; an unknown key sets inner and yields false through the comma
        // expression. Numbers are stored only once the read has succeeded, below.
        bool ok = key == "discovery"     ? readEnum(value, discovery, &c.faults.discovery, &inner)
                  : key == "info"        ? readEnum(value, info, &c.faults.info, &inner)
                  : key == "command"     ? readEnum(value, commandFaultNames(), &c.faults.command, &inner)
                  : key == "delayMs"     ? readUnsigned(value, 60000, false, &number, &inner)
                  : key == "commandCode" ? readUnsigned(value, 255, true, &number, &inner)
                                         : (inner = "unknown key", false);
        if (!ok) {
            *why = key + ": " + inner;
            return false;
        }
        // delayMs (at most 60000) and commandCode (at most 255) both fit int.
        if (key == "delayMs") c.faults.delayMs = static_cast<int>(number);
        if (key == "commandCode") c.faults.commandCode = static_cast<int>(number);
    }
    return true;
}

bool readModuleWords(const Json& j, SimDeviceConfig& c, std::string* why) {
    *why = "expected [A, B]: two whole numbers from 0 to 4294967295";
    // Both words must be JSON unsigned numbers; unlike modelId, text is not accepted here.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_unsigned() || !j[1].is_number_unsigned() ||
        j[0].get<uint64_t>() > 0xFFFFFFFFu || j[1].get<uint64_t>() > 0xFFFFFFFFu)
        return false;
    c.moduleWordA = static_cast<uint32_t>(j[0].get<uint64_t>());
    c.moduleWordB = static_cast<uint32_t>(j[1].get<uint64_t>());
    return true;
}

bool readBlockSettings(const Json& j, SimDeviceConfig& c, std::string* why) {
    static const std::map<std::string, SimBlockSettings> names = {{"plant", SimBlockSettings::Plant},
                                                                  {"factory", SimBlockSettings::Factory}};
    return readEnum(j, names, &c.blockSettings, why);
}

bool readImportAnswer(const Json& j, SimDeviceConfig& c, std::string* why) {
    static const std::map<std::string, ImportAnswer> names = {{"accept", ImportAnswer::Accept},
                                                              {"refuse", ImportAnswer::Refuse},
                                                              {"invalid", ImportAnswer::Invalid},
                                                              {"silent", ImportAnswer::Silent}};
    return readEnum(j, names, &c.importAnswer, why);
}

// {"140": 4096, "18": "text"}: ids in decimal, values a number or a text. Whether the device's
// block holds them is checked once the whole device is read (checkBlockItems).
bool readBlockItems(const Json& j, SimDeviceConfig& c, std::string* why) {
    *why = "expected {\"<item id>\": number or text, ...}";
    if (!j.is_object()) return false;
    for (const auto& [key, value] : j.items()) {
        // Ids are at most five decimal digits, so the largest, 99999, fits int; "0x10", "+1" and
        // an empty key are refused.
        auto id = key.size() <= 5 && key.find_first_not_of("0123456789") == std::string::npos
                      ? numberInText(key) : std::nullopt;
        if (!id) {
            *why = key + ": expected an item id in decimal";
            return false;
        }
        if (value.is_string()) {
            // Ids such as "7" and "007" map to the same entry, and the one read last wins.
            c.blockItems[static_cast<int>(*id)] = value.get<std::string>();
        } else if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu) {
            c.blockItems[static_cast<int>(*id)] = static_cast<uint32_t>(value.get<uint64_t>());
        } else {
            *why = key + ": expected a whole number from 0 to 4294967295 or a text";
            return false;
        }
    }
    return true;
}

// The largest number an item stores unchanged.
uint32_t largestValue(const BlockItem& it) {
    switch (it.encoding) {
        case Encoding::U8: return 0xFF;
        case Encoding::U16: case Encoding::Low16: case Encoding::High16: return 0xFFFF;
        // 0xFFFF / 100 comes to 655 by integer division.
        case Encoding::Hundredths: return 0xFFFF / 100;
        case Encoding::FlagBit: case Encoding::FlagBitOff: case Encoding::DisableByte: return 1;
        case Encoding::AutoIpMode: return 2;
        // A field of bitCount bits holds up to 2^bitCount - 1, e.g. 3 bits give 7.
        case Encoding::ByteBits: return (1u << it.bitCount) - 1;
        // Every other encoding takes any 32-bit number.
        default: return 0xFFFFFFFFu;
    }
}

// One blockItems value against its item: the right kind and a value the item keeps whole.
// Address items also take dotted text, which becomes the network-order number.
bool checkBlockValue(const BlockItem& it, SimBlockValue& value, std::string* why) {
    // MAC items take only text: an empty string or text that parseMac accepts.
    if (it.encoding == Encoding::Mac) {
        const auto* text = std::get_if<std::string>(&value);
        *why = "expected a MAC address \"AA-BB-CC-DD-EE-FF\" or \"\" (a free record)";
        return text && (text->empty() || parseMac(*text));
    }
    if (isTextEncoding(it.encoding)) {
        const auto* text = std::get_if<std::string>(&value);
        *why = "expected a text of at most " + std::to_string(it.maxChars) + " characters";
        return text && text->size() <= it.maxChars;
    }
    // Numbers go straight to the range check. Text is accepted only for Ipv4 items, and the parsed
    // address replaces it in the map, so the stored value turns from text into a number.
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (it.encoding != Encoding::Ipv4) {
            *why = "expected a number";
            return false;
        }
        *why = "expected a dotted IPv4 address or a number";
        const std::optional<uint32_t> addr = parseIp(*text);
        if (!addr) return false;
        value = addr.value();
    }
    *why = "expected a number from 0 to " + std::to_string(largestValue(it));
    // The value is a number here, either given as one or converted just above.
    return std::get<uint32_t>(value) <= largestValue(it);
}

// Refuses blockItems that the device's block does not hold, that a plant key owns, or whose
// value the item would not keep, so that a mistyped id or value does not pass silently.
bool checkBlockItems(SimDeviceConfig& c, std::string* why) {
    // Without blockItems the model and firmware need no settings block at all.
    if (c.blockItems.empty()) return true;
    DeviceRecord identity;
    identity.modelId = c.modelId;
    identity.firmwareVersion = c.firmwareVersion;
    // Only the first matching generation's layout is used to look items up.
    auto rows = selectGenerations(identity);
    if (rows.empty() || !rows.front()->layout) {
        *why = "blockItems: this model and firmware hold no settings block";
        return false;
    }
    for (auto& [id, value] : c.blockItems) {
        const BlockItem* it = rows.front()->layout->find(id);
        const char* key = blockItemOwnedByKey(c, id);
        std::string inner;
        // An item passes only when it exists, no plant key owns it and its value fits. When a key
        // owns it, && stops before checkBlockValue; when the value check fails, that check has set
        // inner.
        if (it && !key && checkBlockValue(*it, value, &inner)) continue;
        if (!it) inner = "no such item in this device's settings block";
        // When the item exists but a plant key owns it, the message points the user to that key.
        if (it && key) inner = std::string("set by the plant key \"") + key + "\" (give that key instead)";
        *why = "blockItems." + std::to_string(id) + ": " + inner;
        return false;
    }
    return true;
}

const std::map<std::string, FieldReader>& fieldReaders() {
    using C = SimDeviceConfig;
    // Built once on first use. A key missing from this table is refused as unknown. modelId,
    // serialNo and ipConfigMode also take text such as "0x3508", while webPort and flags take only
    // JSON numbers.
    static const std::map<std::string, FieldReader> readers = {
        {"modelId", unsignedField(&C::modelId, 0xFFFF, true)},
        {"serialNo", unsignedField(&C::serialNo, 0xFFFF, true)},
        {"mac", readMac},
        {"ip", addressField(&C::ip)},
        {"netmask", addressField(&C::netmask)},
        {"gateway", addressField(&C::gateway)},
        {"dns1", addressField(&C::dns1)},
        {"dns2", addressField(&C::dns2)},
        {"bind", addressField(&C::bind)},
        {"webPort", unsignedField(&C::webPort, 0xFFFF)},
        {"protocol", choiceField(&C::protocol, {0, 1})},
        {"modelName", textField(&C::modelName, kSimModelNameMax)},
        {"firmware", readFirmware},
        {"flags", unsignedField(&C::flags, 0xFF)},
        {"name", textField(&C::name, kSimNameMax)},
        {"location", textField(&C::location, kSimLocationMax)},
        {"ipConfigMode", unsignedField(&C::ipConfigMode, 0xFFFFFFFF, true)},
        {"modules", readModules},
        {"adminPassword", textField(&C::adminPassword, 16)},
        {"smtpPassword", textField(&C::smtpPassword, kSimSmtpPasswordMax)},
        {"infoText", textField(&C::infoText, kSimInfoTextMax)},
        {"configText", textField(&C::configText, kSimConfigTextMax)},
        {"moduleWords", readModuleWords},
        {"importAnswer", readImportAnswer},
        {"importFunction", textField(&C::importFunction, kSimImportFunctionMax)},
        {"infoAnswer", choiceField(&C::infoAnswer, {86, 98, 178, 1186})},
        {"netns", textField(&C::netns, 255)},
        {"faults", readFaults},
        {"blockItems", readBlockItems},
        {"blockSettings", readBlockSettings},
        {"flash", [](const Json& j, C& c, std::string* why) { return readFlashConfig(j, c.flash, why); }},
    };
    return readers;
}

std::optional<SimDeviceConfig> parseDevice(const Json& j, std::string* why) {
    if (!j.is_object()) {
        *why = "expected an object";
        return std::nullopt;
    }
    // Checked before any key is read, so a missing required key is reported even when another key
    // is also invalid.
    for (const char* required : {"modelId", "mac"}) {
        if (!j.contains(required)) {
            *why = std::string(required) + ": missing";
            return std::nullopt;
        }
    }
    SimDeviceConfig config;
    // Every reader writes into the same config, so checks that depend on several keys wait until
    // after this loop.
    for (const auto& [key, value] : j.items()) {
        auto reader = fieldReaders().find(key);
        // inner starts as "unknown key" for keys not in the table; a reader that fails replaces it
        // with its own reason.
        std::string inner = "unknown key";
        if (reader == fieldReaders().end() || !reader->second(value, config, &inner)) {
            *why = key + ": " + inner;
            return std::nullopt;
        }
    }
    if (!checkBlockItems(config, why)) return std::nullopt;
    return config;
}

// Sets the message only when the caller asked for one, and always returns false.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

std::optional<std::vector<SimDeviceConfig>> parsePlant(std::string_view jsonText,
                                                       std::string* error) {
    Json plant;
    try {
        // Exceptions are turned on, so a syntax error throws and is caught below; comments in the
        // plant are skipped.
        plant = Json::parse(jsonText, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        fail(error, std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    if (!plant.is_object() || !plant.contains("devices") || !plant["devices"].is_array()) {
        fail(error, "expected {\"devices\": [ ... ]}");
        return std::nullopt;
    }
    std::vector<SimDeviceConfig> devices;
    // The first bad device stops the load, and no partial list is returned.
    for (size_t i = 0; i < plant["devices"].size(); ++i) {
        std::string why;
        auto device = parseDevice(plant["devices"][i], &why);
        if (!device) {
            fail(error, "devices[" + std::to_string(i) + "]." + why);
            return std::nullopt;
        }
        devices.push_back(std::move(*device));
    }
    return devices;
}

std::optional<std::vector<SimDeviceConfig>> loadPlantFile(const std::string& path,
                                                          std::string* error) {
    // A file that cannot be opened gives empty text, and the check after reading catches it.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        fail(error, path + ": cannot read the file");
        return std::nullopt;
    }
    auto devices = parsePlant(text, error);
    // The path is added in front only when the caller asked for a message.
    if (!devices && error) *error = path + ": " + *error;
    return devices;
}

}  // namespace ksw
