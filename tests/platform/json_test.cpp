#include "platform/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zoral::platform {
namespace {

TEST(Json, EncodesCompactlyInInsertionOrderWithExactIntegers) {
    Json object;
    object["carbonKeyCode"] = 49;
    object["carbonModifiers"] = 256;
    object["a"] = Json::array({1, 2});

    struct Case {
        Json value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {object, R"({"carbonKeyCode":49,"carbonModifiers":256,"a":[1,2]})"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {3, "3"},
        {3.0, "3.0"},
        {0.1, "0.1"},
        {"a\"b\\c\n", R"("a\"b\\c\n")"},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {nullptr, "null"},
        {Json::array(), "[]"},
    };
    for (const auto& c : cases) {
        const auto encoded = encodeJson(c.value);
        ASSERT_TRUE(encoded.ok()) << encoded.error();
        EXPECT_EQ(encoded.value(), c.text);
        const auto decoded = decodeJson(c.text);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded.value(), c.value) << c.text;
        // Same kind of number back, so that 3 and 3.0 stay apart.
        EXPECT_EQ(decoded.value().is_number_float(), c.value.is_number_float()) << c.text;
    }
}

TEST(Json, ElementFormIsTheOneElementArrayWithoutBrackets) {
    struct Case {
        Json value;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"abc", R"("abc")"},
        {3, "3"},
        {Json::array({"native", "safari"}), R"(["native","safari"])"},
        {Json::array(), "[]"},
        {Json::array({"windowQuit", 2, "snapMax", 5}), R"(["windowQuit",2,"snapMax",5])"},
        {false, "false"},
    };
    for (const auto& c : cases) {
        const auto encoded = encodeJsonElement(c.value);
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.value(), c.stored);
        EXPECT_EQ(encoded.value(),
                  encodeJson(Json::array({c.value})).value().substr(1, encoded.value().size()));
        const auto decoded = decodeJsonElement(c.stored);
        ASSERT_TRUE(decoded.ok()) << c.stored;
        EXPECT_EQ(decoded.value(), c.value);
    }
    EXPECT_EQ(encodeJsonElement(std::string("abc")).value(), R"("abc")");
}

TEST(Json, DecodingTheStoredFormTellsEmptyFromBroken) {
    // The empty text is an empty array: no value and nothing to report.
    const auto empty = decodeJsonElement("");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), std::nullopt);
    const auto emptyNumber = decodeJsonElementAs<int>("");
    ASSERT_TRUE(emptyNumber.ok());
    EXPECT_EQ(emptyNumber.value(), std::nullopt);

    // More than one element: the first one counts.
    EXPECT_EQ(decodeJsonElement("1,2").value(), 1);

    // Text that would close the wrapper early is an error, not a different value.
    for (const std::string_view text : {"1] [2", "]", "abc", "\"open", "1,", "[1"}) {
        const auto decoded = decodeJsonElement(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_FALSE(decoded.error().empty()) << text;
    }
}

TEST(Json, MalformedTextGivesAnErrorThatSaysWhere) {
    const std::vector<std::string> inputs = {
        "",
        "{",
        "[1,]",
        "{\"a\" 1}",
        "nul",
        "1 2",
        "// comment\n1",
        "\"\xFF\"",                  // invalid UTF-8
        "\"\\uD800\"",               // lone surrogate
        "\"\xC0\xAF\"",              // overlong encoding
        std::string("\"a\0b\"", 5),  // control character inside a string
    };
    for (const auto& text : inputs) {
        const auto decoded = decodeJson(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_FALSE(decoded.error().empty());
    }
    EXPECT_NE(decodeJson("[1,]").error().find("column 4"), std::string::npos)
        << decodeJson("[1,]").error();
}

// Faults of the text are said in the program's words, at the line and column (in characters) of
// the token in the wrong place or of the character that spoils a token.
TEST(Json, SyntaxFaultsAreSaidInOwnWordsWithLineAndColumn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1,]", "line 1, column 4: unexpected ']' (expected a value)"},
        {"{\n  \"a\": 1,\n  \"b\": [1, 2,, 3]\n}",
         "line 3, column 14: unexpected ',' (expected a value)"},
        {"{\"a\" 1}", "line 1, column 6: unexpected '1' (expected ':')"},
        {"{1: 2}", "line 1, column 2: unexpected '1' (expected a key in double quotes)"},
        {"{\"a\": 1 \"b\": 2}", "line 1, column 9: unexpected '\"b\"' (expected ',' or '}')"},
        {"[\"\xC3\xA9\" 2]", "line 1, column 6: unexpected '2' (expected ',' or ']')"},
        {"1 2", "line 1, column 3: more text after the value: '2'"},
        {"{", "line 1, column 2: the text ends before its value does"},
        {" \n ", "line 1, column 1: the text holds no value"},
        {"nul",
         "line 1, column 4: no value here (expected an object, an array, a string, a number, "
         "true, false or null)"},
        {"\"open", "line 1, column 6: a string is not closed"},
        {"\"\xFF\"", "line 1, column 2: a string holds bytes that are not UTF-8"},
        {"\"a\x01b\"",
         "line 1, column 3: a control character in a string must be written as an escape"},
        {"\"\\x\"", "line 1, column 3: a backslash that starts no escape"},
        {"\"\\u12G4\"", "line 1, column 6: \\u takes four hexadecimal digits"},
        {"\"\\uD800\"", "line 1, column 8: a \\u escape is half of a surrogate pair"},
        {"[1.]", "line 1, column 4: a malformed number"},
        {"1e400", "line 1, column 5: a number too large"},
    };
    for (const auto& [text, message] : cases) {
        const auto decoded = decodeJson(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(decoded.error(), message) << text;
    }
    // The stored form's wrapping bracket is not counted.
    EXPECT_EQ(decodeJsonElement("1,]").error(),
              "line 1, column 3: unexpected ']' (expected a value)");
}

// The library's parser would take a NUL byte for the end of the text, reading "123\0" as 123 and
// a file as complete where a NUL cuts it short. Wherever one stands it is the fault, unless another
// comes before it; the escape \u0000 is a string's NUL character.
TEST(Json, ANulByteIsRefusedWhereverItStands) {
    using namespace std::string_literals;
    const std::string nul =
        "line 1, column 4: a NUL byte, which JSON text cannot hold (a string "
        "writes it as \\u0000)";
    const auto at = [&](std::string_view place) { return std::string(place) + nul.substr(16); };
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Before the value.
        {"\0"s, at("line 1, column 1")},
        {" \n\0[1]"s, at("line 2, column 1")},
        // Within it, between tokens and within a number and a word.
        {"[1,\0 2]"s, nul},
        {"{\"a\"\0: 1}"s, at("line 1, column 5")},
        {"12\0003"s, at("line 1, column 3")},
        {"tr\0ue"s, at("line 1, column 3")},
        // After it, also where a file goes on with what looks like its end.
        {"123\0"s, nul},
        {"{}\0 garbage }}}"s, at("line 1, column 3")},
        {"{\n  \"a\": 1\0\n}"s, at("line 2, column 9")},
        {"[\"\xC3\xA9\"]\0"s, at("line 1, column 6")},
        // Raw in a string, alone, after a backslash and within a \u escape.
        {"\"a\0b\""s, at("line 1, column 3")},
        {"\"a\\\0\""s, nul},
        {"\"\\u0\0000\""s, at("line 1, column 5")},
        // A fault before the NUL is said first.
        {"[1,]\0"s, "line 1, column 4: unexpected ']' (expected a value)"},
        {"1 2\0"s, "line 1, column 3: more text after the value: '2'"},
    };
    for (const auto& [text, message] : cases) {
        for (const auto repeatedKeys : {RepeatedKeys::laterCounts, RepeatedKeys::refused}) {
            const auto decoded = decodeJson(text, repeatedKeys);
            ASSERT_FALSE(decoded.ok()) << ::testing::PrintToString(text);
            EXPECT_EQ(decoded.error(), message) << ::testing::PrintToString(text);
        }
    }
    EXPECT_EQ(decodeJson("{\"a\": 1, \"a\": 2}\0"s, RepeatedKeys::refused).error(),
              "a: the key is written twice in its object");
    // The stored form's wrapping bracket is not counted.
    EXPECT_EQ(decodeJsonElement("1\0"s).error(), at("line 1, column 2"));

    // Escaped, the NUL character is a string's like any other, and is written escaped.
    const Json withNul = "a\0b"s;
    EXPECT_EQ(decodeJson(R"("a\u0000b")").value(), withNul);
    EXPECT_EQ(decodeJson(R"({"a\u0000": 1})").value(), Json({{"a\0"s, 1}}));
    EXPECT_EQ(encodeJson(withNul).value(), R"("a\u0000b")");
    EXPECT_EQ(decodeJsonElement(encodeJsonElement(withNul).value()).value(), withNul);
}

// Files that people write refuse a key written twice in one object, at its place; stored settings
// keep reading the later value, as they always have.
TEST(Json, RepeatedKeysAreRefusedAtTheirPlaceWhenAsked) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"a": 1, "a": 2})", "a: the key is written twice in its object"},
        {R"({"a": {"b": [0, {"c": 1, "d": {}, "c": 2}]}})",
         "a.b[1].c: the key is written twice in its object"},
        {R"([{"x": 1}, {"x": 1, "y": 2, "x": 1}])",
         "[1].x: the key is written twice in its object"},
    };
    for (const auto& [text, message] : cases) {
        const auto refused = decodeJson(text, RepeatedKeys::refused);
        ASSERT_FALSE(refused.ok()) << text;
        EXPECT_EQ(refused.error(), message);
        EXPECT_TRUE(decodeJson(text).ok()) << text;
    }
    EXPECT_EQ(decodeJson(R"({"a": 1, "b": 3, "a": 2})").value(),
              Json::parse(R"({"a": 2, "b": 3})"));
    EXPECT_EQ(decodeJson(R"({"a": {"a": 1}, "b": [{"a": 2}]})", RepeatedKeys::refused).value(),
              Json::parse(R"({"a": {"a": 1}, "b": [{"a": 2}]})"));
}

// Objects of many keys find a key another way than objects of a few: a repeat is found either
// side of where the way changes, and the later value takes the earlier one's place.
TEST(Json, RepeatedKeysAreFoundInObjectsLargeAndSmall) {
    const auto object = [](int keys, int repeated) {
        std::string text = R"({"outer": [{)";
        Json expected = Json::object();
        for (int index = 0; index < keys; ++index) {
            text += "\"k" + std::to_string(index) + "\": " + std::to_string(index) + ", ";
            expected["k" + std::to_string(index)] = index;
        }
        text += "\"k" + std::to_string(repeated) + "\": \"again\"}]}";
        expected["k" + std::to_string(repeated)] = "again";
        return std::pair{text, Json{{"outer", Json::array({expected})}}};
    };
    for (const int keys : {1, 15, 16, 17, 100}) {
        for (const int repeated : {0, keys / 2, keys - 1}) {
            const auto [text, expected] = object(keys, repeated);
            const auto refused = decodeJson(text, RepeatedKeys::refused);
            ASSERT_FALSE(refused.ok()) << keys << " " << repeated;
            EXPECT_EQ(refused.error(), "outer[0].k" + std::to_string(repeated) +
                                           ": the key is written twice in its object");
            const auto laterCounts = decodeJson(text);
            ASSERT_TRUE(laterCounts.ok()) << laterCounts.error();
            EXPECT_EQ(laterCounts.value().dump(), expected.dump()) << keys << " " << repeated;
        }
        // Without the repeat every key is there once, in the text's order.
        auto [text, expected] = object(keys, 0);
        text.replace(text.rfind(", "), std::string::npos, "}]}");
        expected["outer"][0]["k0"] = 0;
        const auto decoded = decodeJson(text, RepeatedKeys::refused);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded.value().dump(), expected.dump());
    }
}

TEST(Json, NestingIsLimited) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(decodeJson(nested(maxJsonDepth)).ok());
    const auto tooDeep = decodeJson(nested(maxJsonDepth + 1));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.error().find("nesting"), std::string::npos);
    // A hostile file with a million brackets is refused, not a stack overflow.
    EXPECT_FALSE(decodeJson(nested(1'000'000)).ok());
    EXPECT_FALSE(decodeJson(std::string(1'000'000, '[')).ok());

    // The fault is placed at the bracket that opens the level past the limit, also when brackets
    // in strings come before it and when the stored form's wrapping array is around it.
    const std::string tooDeepMessage =
        ": nesting deeper than " + std::to_string(maxJsonDepth) + " levels";
    const std::string quoted = R"(["[{\"]", )";
    const auto faultOf = [](const auto& decoded) {
        return decoded.ok() ? std::string("no fault") : decoded.error();
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {faultOf(decodeJson(nested(maxJsonDepth + 1))),
         "line 1, column " + std::to_string(maxJsonDepth + 1) + tooDeepMessage},
        {faultOf(decodeJson(quoted + nested(maxJsonDepth) + "]")),
         "line 1, column " + std::to_string(quoted.size() + maxJsonDepth) + tooDeepMessage},
        {faultOf(decodeJson("{\"a\":\n" + std::string(600, '['))),
         "line 2, column " + std::to_string(maxJsonDepth) + tooDeepMessage},
        {faultOf(decodeJsonElement(nested(maxJsonDepth + 1))),
         "line 1, column " + std::to_string(maxJsonDepth + 1) + tooDeepMessage},
    };
    for (const auto& [fault, message] : cases)
        EXPECT_EQ(fault, message);
}

// What the settings store writes it must read back: a value as deep as the limit round-trips
// through the stored form, whose wrapping array adds a level; a deeper one is not written at all.
TEST(Json, WritingRefusesNestingThatReadingWould) {
    const auto nestedValue = [](int depth) {
        Json value = Json::array();
        for (int level = 1; level < depth; ++level) {
            Json outer = Json::array();
            outer.push_back(std::move(value));
            value = std::move(outer);
        }
        return value;
    };
    const Json deepest = nestedValue(maxJsonDepth);
    const auto stored = encodeJsonElement(deepest);
    ASSERT_TRUE(stored.ok()) << stored.error();
    const auto readBack = decodeJsonElement(stored.value());
    ASSERT_TRUE(readBack.ok()) << readBack.error();
    EXPECT_EQ(readBack.value(), deepest);
    EXPECT_TRUE(decodeJson(encodeJson(deepest).value()).ok());

    // Also a value built far deeper than the stack would allow to walk recursively.
    for (const int depth : {maxJsonDepth + 1, 100'000}) {
        const Json tooDeep = nestedValue(depth);
        for (const auto& encoded : {encodeJson(tooDeep), encodeJsonElement(tooDeep)}) {
            ASSERT_FALSE(encoded.ok()) << depth;
            EXPECT_EQ(encoded.error(),
                      "the value nests deeper than " + std::to_string(maxJsonDepth) + " levels");
        }
    }
    // Scalars at the deepest level are no level of their own.
    Json holdingScalar = deepest;
    Json* innermost = &holdingScalar;
    while (!innermost->empty())
        innermost = &innermost->front();
    innermost->push_back(1);
    EXPECT_TRUE(encodeJsonElement(holdingScalar).ok());
}

TEST(Json, EncodingRefusesWhatJsonCannotHold) {
    const std::vector<Json> values = {
        std::nan(""),
        std::numeric_limits<double>::infinity(),
        Json::array({1, -std::numeric_limits<double>::infinity()}),
        Json{{"k", std::nan("")}},
        "\xFF",
        Json::array({"ok", "\xC3"}),
    };
    for (const auto& value : values) {
        const auto encoded = encodeJson(value);
        ASSERT_FALSE(encoded.ok());
        EXPECT_FALSE(encoded.error().empty());
        EXPECT_FALSE(encodeJsonElement(value).ok());
    }
}

TEST(Json, TypedDecodingConvertsNumbersOnlyWhenExact) {
    EXPECT_EQ(decodeJsonAs<std::int64_t>("-9223372036854775808").value(),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(decodeJsonAs<std::uint64_t>("18446744073709551615").value(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decodeJsonAs<std::uint8_t>("255").value(), 255);
    EXPECT_EQ(decodeJsonAs<double>("3").value(), 3.0);
    EXPECT_EQ(decodeJsonAs<bool>("true").value(), true);
    EXPECT_EQ(decodeJsonElementAs<std::string>(R"("arrows")").value(), "arrows");
    EXPECT_EQ(decodeJsonElementAs<std::vector<int>>("[1,2]").value(), (std::vector<int>{1, 2}));

    // Each of these would convert silently with a plain get<T>().
    EXPECT_FALSE(decodeJsonAs<std::int64_t>("3.5").ok());
    EXPECT_FALSE(decodeJsonAs<std::int64_t>("3.0").ok());
    EXPECT_FALSE(decodeJsonAs<std::uint8_t>("256").ok());
    EXPECT_FALSE(decodeJsonAs<std::uint64_t>("-1").ok());
    EXPECT_FALSE(decodeJsonAs<std::int64_t>("9223372036854775808").ok());
    EXPECT_FALSE(decodeJsonAs<std::int64_t>("true").ok());
    EXPECT_FALSE(decodeJsonAs<bool>("1").ok());
    EXPECT_FALSE(decodeJsonAs<double>(R"("1")").ok());
    EXPECT_FALSE(decodeJsonAs<std::string>("1").ok());
    EXPECT_FALSE(decodeJsonElementAs<int>("x").ok());
    EXPECT_FALSE(decodeJsonElementAs<int>("3.5").ok());
    EXPECT_FALSE(decodeJsonAs<int>("x").error().empty());
}

struct Shortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
};

void from_json(const Json& json, Shortcut& shortcut) {
    shortcut.keyCode = exactValue<std::uint32_t>(json.at("carbonKeyCode"));
    shortcut.modifiers = exactValue<std::uint32_t>(json.at("carbonModifiers"));
}

void to_json(Json& json, const Shortcut& shortcut) {
    json = Json{{"carbonKeyCode", shortcut.keyCode}, {"carbonModifiers", shortcut.modifiers}};
}

TEST(Json, ProgramTypesReportTheirDecodingFailuresAsErrors) {
    EXPECT_EQ(encodeJson(Shortcut{49, 256}).value(),
              R"({"carbonKeyCode":49,"carbonModifiers":256})");

    const auto decoded =
        decodeJsonAs<Shortcut>(R"({ "carbonModifiers": 256, "extra": 1, "carbonKeyCode": 49 })");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().keyCode, 49U);
    EXPECT_EQ(decoded.value().modifiers, 256U);

    for (const std::string_view text : {R"({"carbonKeyCode":49})", R"([49,256])", "false",
                                        R"({"carbonKeyCode":-1,"carbonModifiers":0})",
                                        R"({"carbonKeyCode":4294967296,"carbonModifiers":0})"}) {
        const auto failed = decodeJsonAs<Shortcut>(text);
        ASSERT_FALSE(failed.ok()) << text;
        EXPECT_FALSE(failed.error().empty()) << text;
    }
}

}  // namespace
}  // namespace zoral::platform
