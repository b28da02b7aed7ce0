#include "platform/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoral::platform {
namespace {

// What keeps the value from being written: a number that is not finite (JSON has no form for
// it, and the library would write null), or nesting deeper than the readers take. Walks without
// recursion, since a value built in code can nest deeper than the stack allows.
std::optional<std::string> unwritable(const Json& value) {
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [json, depth] = pending.back();
        pending.pop_back();
        if (json->is_number_float() && !std::isfinite(json->get<double>()))
            return "a number is not finite (NaN or infinity)";
        if (!json->is_structured())
            continue;
        if (depth > maxJsonDepth)
            return "the value nests deeper than " + std::to_string(maxJsonDepth) + " levels";
        for (const auto& element : *json)
            pending.emplace_back(&element, depth + 1);
    }
    return std::nullopt;
}

// What the library's parser found wrong, in this program's words; the first fragment of its own
// message that matches says which.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> syntaxFaults{{
    {"- unexpected end of input", "the text ends before its value does"},
    {"; expected end of input", "more text after the value"},
    {"missing closing quote", "a string is not closed"},
    {"ill-formed UTF-8", "a string holds bytes that are not UTF-8"},
    {"control character", "a control character in a string must be written as an escape"},
    {"surrogate", "a \\u escape is half of a surrogate pair"},
    {"4 hex digits", "\\u takes four hexadecimal digits"},
    {"after backslash", "a backslash that starts no escape"},
    {"invalid number", "a malformed number"},
    {"number overflow", "a number too large"},
    {"invalid literal",
     "no value here (expected an object, an array, a string, a number, true, "
     "false or null)"},
    {"invalid BOM", "a malformed byte order mark"},
}};

// What could stand where the parser met a token in the wrong place, by its own message.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> expectations{{
    {"; expected ':'", "':'"},
    {"; expected string literal", "a key in double quotes"},
    {"; expected '}'", "',' or '}'"},
    {"; expected ']'", "',' or ']'"},
    {"or a literal", "a value"},
}};

// The key of the member at a position (the object's operator[] takes a key, not a position).
const std::string& keyAt(const Json::object_t& members, std::size_t position) {
    return (members.begin() + static_cast<std::ptrdiff_t>(position))->first;
}

// Finds the keys of an object being read, so that an object of many keys reads in linear time:
// the library's own lookup walks all the keys. A small object is searched, which is quicker than
// hashing; from indexedFrom keys on, an index by open addressing over one array finds them, with no
// allocation per key.
class ObjectKeys {
public:
    // The key's position among the members, or their number when it is not there.
    std::size_t find(const Json::object_t& members, std::string_view key) const {
        if (slots_.empty()) {
            const auto found =
                std::find_if(members.begin(), members.end(),
                             [&](const auto& member) { return member.first == key; });
            return static_cast<std::size_t>(found - members.begin());
        }
        const std::size_t hash = std::hash<std::string_view>{}(key);
        for (std::size_t slot = hash & mask(); slots_[slot].position != 0;
             slot = (slot + 1) & mask()) {
            const Slot& entry = slots_[slot];
            if (entry.check == checkOf(hash) && keyAt(members, entry.position - 1) == key)
                return entry.position - 1;
        }
        return members.size();
    }

    // Adds a key that is not there yet, with a null value.
    void add(Json::object_t& members, std::string key) {
        static_cast<Json::object_t::Container&>(members).emplace_back(std::move(key), nullptr);
        if (members.size() < indexedFrom)
            return;
        // At most half the slots are taken, and their number is a power of two.
        if (members.size() * 2 > slots_.size()) {
            slots_.assign(std::max(2 * slots_.size(), 4 * indexedFrom), Slot{});
            for (std::size_t position = 0; position + 1 < members.size(); ++position)
                place(members, position);
        }
        place(members, members.size() - 1);
    }

private:
    static constexpr std::size_t indexedFrom = 16;

    // A member in the index. Positions fit 32 bits: a text of more members would take more than
    // 16 GiB, and none that the program reads comes near.
    struct Slot {
        // The high half of the key's hash (the low half chose the slot).
        std::uint32_t check = 0;
        // One more than the member's position; 0 for a free slot.
        std::uint32_t position = 0;
    };

    static std::uint32_t checkOf(std::size_t hash) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }

    std::size_t mask() const { return slots_.size() - 1; }

    void place(const Json::object_t& members, std::size_t position) {
        const std::size_t hash = std::hash<std::string_view>{}(keyAt(members, position));
        std::size_t slot = hash & mask();
        while (slots_[slot].position != 0)
            slot = (slot + 1) & mask();
        slots_[slot] = {checkOf(hash), static_cast<std::uint32_t>(position + 1)};
    }

    std::vector<Slot> slots_;
};

// An array or object being read.
struct OpenContainer {
    Json* container;
    ObjectKeys keys;
};

// Builds the value as the parser reads it, without recursion, keeping where it is in the text
// for the messages.
class DocumentReader final : public nlohmann::json_sax<Json> {
public:
    DocumentReader(std::string_view text, RepeatedKeys repeatedKeys, std::size_t firstLineShift,
                   std::size_t maxDepth)
        : text_(text),
          repeatedKeys_(repeatedKeys),
          firstLineShift_(firstLineShift),
          maxDepth_(maxDepth) {}

    JsonResult<Json> result() && {
        if (fault_)
            return JsonError{std::move(*fault_)};
        return std::move(root_);
    }

    // Whether the text read well up to its end, or failed only because it ended there.
    bool readToTheEnd() const { return !fault_ || faultAtTheEnd_; }

    bool null() override { return add(nullptr) != nullptr; }
    bool boolean(bool value) override { return add(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return add(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return add(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override {
        return add(value) != nullptr;
    }
    bool string(string_t& value) override { return add(std::move(value)) != nullptr; }
    // JSON text has no binary values; only other formats make this call.
    bool binary(binary_t&) override {
        fault_ = "a binary value";
        return false;
    }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        OpenContainer& object = open_.back();
        auto& members = object.container->get_ref<Json::object_t&>();
        const std::size_t found = object.keys.find(members, name);
        if (found == members.size()) {
            object.keys.add(members, std::move(name));
            slot_ = &members.back().second;
            return true;
        }
        if (repeatedKeys_ == RepeatedKeys::refused) {
            fault_ = placeOfKey(name) + ": the key is written twice in its object";
            return false;
        }
        slot_ = &(members.begin() + static_cast<std::ptrdiff_t>(found))->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::json::exception& error) override {
        const std::string_view what = error.what();
        if (text_.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            fault_ = "line 1, column 1: the text holds no value";
            faultAtTheEnd_ = true;
            return false;
        }
        std::string message = "not JSON";
        for (const auto& [fragment, words] : syntaxFaults) {
            if (what.find(fragment) != std::string_view::npos) {
                message = words;
                break;
            }
        }
        // A whole token in the wrong place is shown from its start, with what could stand
        // there; a fault within a token at the character that makes it.
        std::size_t offset = position == 0 ? 0 : position - 1;
        if (what.find("- unexpected ") != std::string_view::npos &&
            what.find("- unexpected end of input") == std::string_view::npos) {
            // The parser's last token is whole for a string, a number or a word; a bracket, a
            // comma or a colon is its last character.
            const std::string token = !lastToken.empty() && isPunctuation(lastToken.back())
                                          ? lastToken.substr(lastToken.size() - 1)
                                          : lastToken;
            offset = position - std::min(position, token.size());
            if (message == "not JSON") {
                message = "unexpected " + shown(token);
                for (const auto& [fragment, words] : expectations) {
                    if (what.find(fragment) != std::string_view::npos) {
                        message += " (expected " + std::string(words) + ")";
                        break;
                    }
                }
            } else {
                message += ": " + shown(token);
            }
        }
        faultAtTheEnd_ = offset >= text_.size();
        fault_ = lineAndColumn(std::min(offset, text_.size())) + ": " + message;
        return false;
    }

    // Lines count from 1, and so do columns, in characters (not in the bytes of UTF-8).
    std::string lineAndColumn(std::size_t offset) const {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < offset; ++i) {
            const auto byte = static_cast<unsigned char>(text_[i]);
            if (byte == '\n') {
                ++line;
                column = 1;
            } else if ((byte & 0xC0) != 0x80) {
                ++column;
            }
        }
        if (line == 1)
            column -= std::min(column - 1, firstLineShift_);
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

private:
    // Puts the value where the text has it: the whole document, the next element of the array
    // being read, or the value of the key just read.
    Json* add(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back().container;
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool open(Json container) {
        if (open_.size() >= maxDepth_) {
            fault_ = lineAndColumn(openingPastTheLimit()) + ": nesting deeper than " +
                     std::to_string(maxJsonDepth) + " levels";
            return false;
        }
        open_.push_back({add(std::move(container)), {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // The bracket that opens the first level past the limit. The parser has taken the text up to
    // it, so counting brackets outside strings finds it.
    std::size_t openingPastTheLimit() const {
        std::size_t depth = 0;
        bool inString = false;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > maxDepth_)
                    return i;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return text_.size();
    }

    // The path to the key in the object being read: "processes[0].name".
    std::string placeOfKey(const std::string& name) const {
        std::string place;
        const auto addKey = [&](const std::string& key) {
            place += place.empty() ? key : "." + key;
        };
        for (std::size_t level = 0; level + 1 < open_.size(); ++level) {
            const Json& container = *open_[level].container;
            const Json* inner = open_[level + 1].container;
            if (container.is_array()) {
                place += "[" + std::to_string(container.size() - 1) + "]";
                continue;
            }
            for (auto entry = container.begin(); entry != container.end(); ++entry) {
                if (&entry.value() == inner)
                    addKey(entry.key());
            }
        }
        addKey(name);
        return place;
    }

    static bool isPunctuation(char c) {
        return c == '[' || c == ']' || c == '{' || c == '}' || c == ',' || c == ':';
    }

    // A token as the message quotes it, cut when long.
    static std::string shown(const std::string& token) {
        constexpr std::size_t longest = 40;
        return "'" + (token.size() > longest ? token.substr(0, longest) + "..." : token) + "'";
    }

    std::string_view text_;
    RepeatedKeys repeatedKeys_;
    std::size_t firstLineShift_;
    std::size_t maxDepth_;
    Json root_;
    // The arrays and objects being read, the outermost first.
    std::vector<OpenContainer> open_;
    // Where the value of the key just read goes.
    Json* slot_ = nullptr;
    std::optional<std::string> fault_;
    // The fault is where the text ends: it would have been no fault had the text gone on.
    bool faultAtTheEnd_ = false;
};

// The text decoded, nesting at most `maxDepth` levels; a fault on its first line is placed
// `firstLineShift` characters to the left, for text that the caller wrapped.
JsonResult<Json> decodeShifted(std::string_view text, RepeatedKeys repeatedKeys,
                               std::size_t firstLineShift, std::size_t maxDepth) {
    // The library's parser takes a NUL byte for the end of the text. It reads what comes before
    // the first one, and the NUL is the fault unless one comes earlier.
    const std::size_t nul = std::min(text.find('\0'), text.size());
    DocumentReader reader(text.substr(0, nul), repeatedKeys, firstLineShift, maxDepth);
    try {
        (void)Json::sax_parse(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul),
                              &reader);
    } catch (const nlohmann::json::exception& error) {
        return JsonError{error.what()};
    }
    if (nul < text.size() && reader.readToTheEnd()) {
        return JsonError{reader.lineAndColumn(nul) +
                         ": a NUL byte, which JSON text cannot hold (a string writes it as "
                         "\\u0000)"};
    }
    return std::move(reader).result();
}

}  // namespace

JsonResult<std::string> encodeJson(const Json& value) {
    if (auto fault = unwritable(value))
        return JsonError{std::move(*fault)};
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& error) {
        return JsonError{error.what()};
    }
}

JsonResult<Json> decodeJson(std::string_view text, RepeatedKeys repeatedKeys) {
    return decodeShifted(text, repeatedKeys, 0, static_cast<std::size_t>(maxJsonDepth));
}

JsonResult<std::string> encodeJsonElement(const Json& value) {
    // The compact text of [value] is "[" + text of value + "]": cutting the brackets leaves exactly
    // the value's own text.
    return encodeJson(value);
}

JsonResult<std::optional<Json>> decodeJsonElement(std::string_view text) {
    std::string wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped += '[';
    wrapped += text;
    wrapped += ']';
    // The wrapping array is one level more than the value has: a value as deep as the limit,
    // which encodeJsonElement writes, reads back.
    auto decoded = decodeShifted(wrapped, RepeatedKeys::laterCounts, 1,
                                 static_cast<std::size_t>(maxJsonDepth) + 1);
    if (!decoded.ok())
        return JsonError{decoded.error()};
    Json elements = std::move(decoded).value();
    if (elements.empty())
        return std::optional<Json>();
    return std::optional<Json>(std::move(elements.front()));
}

}  // namespace zoral::platform
