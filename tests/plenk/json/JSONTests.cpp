#include "../PlenkTestHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

using namespace plenk;
using plenk::test::valueErrorOf;

namespace
{
    struct ParseFailure
    {
        std::string message;
        size_t line = 0, column = 0;

        bool operator== (const ParseFailure&) const = default;
    };

    std::ostream& operator<< (std::ostream& out, const ParseFailure& f)
    {
        return out << '"' << f.message << "\" at " << f.line << ':' << f.column;
    }

    template <typename Function>
    ParseFailure failureOf (Function&& f)
    {
        try
        {
            f();
        }
        catch (const json::ParseError& e)
        {
            return { e.what(), e.line, e.column };
        }

        return { "(no error)" };
    }

    std::string writeDouble (double d)
    {
        return json::toString (value::Value::createFloat64 (d));
    }
} // namespace

TEST (JSONReaderTests, MapsJSONOntoValueKinds)
{
    EXPECT_TRUE (json::parse ("").isVoid());
    EXPECT_TRUE (json::parse (" \t\r\n ").isVoid());

    const auto v = json::parse (R"( {"s": "text", "i": -12, "f": 1.5, "t": true, "n": null, "o": {}, "a": []} trailing words)");
    ASSERT_TRUE (v.isObject());
    EXPECT_EQ (v.getObjectClassName(), "");
    EXPECT_TRUE (v["s"].isString());
    EXPECT_TRUE (v["i"].isInt64());
    EXPECT_EQ (v["i"].readAsInt64(), -12);
    EXPECT_TRUE (v["f"].isFloat64());
    EXPECT_TRUE (v["t"].isBool());
    EXPECT_TRUE (v["n"].isVoid());
    EXPECT_TRUE (v["o"].isObject());
    EXPECT_TRUE (v["a"].isArray());
    EXPECT_EQ (v.getObjectMemberAt (6).name, "a");

    const auto uniform = json::parse ("[1, 2, 3]");
    EXPECT_TRUE (uniform.isPrimitiveArray());
    EXPECT_EQ (uniform.getType().getElementType(), value::Type::createInt64());

    const auto mixed = json::parse ("[1, 2.5, true] and more");
    EXPECT_TRUE (mixed.isComplexArray());
    EXPECT_EQ (mixed.getType().serialise(), test::bytes ({ 7, 3, 1, 2, 1, 4, 1, 5 }));
}

TEST (JSONReaderTests, ReadsNumbers)
{
    struct Case
    {
        const char* text;
        value::Kind kind;
        double expected;
    };

    const Case cases[] = {
        { "[1E-5]", value::Kind::float64, 0.00001 },
        { "[2e3]", value::Kind::float64, 2000.0 },
        { "[1.]", value::Kind::float64, 1.0 },
        { "[0012]", value::Kind::int64, 12.0 },
        { "[- 5]", value::Kind::int64, -5.0 },
        { "[-0.0]", value::Kind::float64, -0.0 },
        { "[9223372036854775806]", value::Kind::int64, 9223372036854775806.0 },
        { "[9223372036854775807]", value::Kind::float64, 9223372036854775807.0 },
        { "[-9223372036854775808]", value::Kind::float64, -9223372036854775808.0 },
        { "[123456789012345678901234567890]", value::Kind::float64, 1.2345678901234568e29 },
        { "[1e400]", value::Kind::float64, std::numeric_limits<double>::infinity() },
        { "[1e-400]", value::Kind::float64, 0.0 },
    };

    for (auto& c : cases)
    {
        const auto parsed = json::parse (c.text);
        const auto element = parsed[0];
        EXPECT_EQ (element.getKind(), c.kind) << c.text;
        EXPECT_EQ (element.readAsFloat64(), c.expected) << c.text;
    }

    EXPECT_EQ (json::parse ("[9223372036854775806]")[0].readAsInt64(), 9223372036854775806ll);
    EXPECT_TRUE (std::signbit (json::parse ("[-0.0]")[0].readAsFloat64()));
}

TEST (JSONReaderTests, ReadsStringsWithEscapes)
{
    const auto v = json::parse (R"(["\a\b\f\n\r\t\"\\\/\q", "\ud83d\ude00", "\u00E9", "\udc00", "é€", ""])");
    EXPECT_EQ (v[0].readAsString(), "\a\b\f\n\r\t\"\\/q");
    EXPECT_EQ (v[1].readAsString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ (v[2].readAsString(), "\xC3\xA9");
    EXPECT_EQ (v[3].readAsString(), "\xED\xB0\x80"); // a lone low surrogate is kept
    EXPECT_EQ (v[4].readAsString(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ (v[5].readAsString(), "");

    // Control characters inside the quotes are taken as they are.
    EXPECT_EQ (json::parse ("[\"a\tb\"]")[0].readAsString(), "a\tb");

    // A zero byte ends the text.
    EXPECT_EQ (json::parse (std::string_view ("[1]\0garbage", 11))[0].readAsInt64(), 1);
}

TEST (JSONReaderTests, ParseValueReadsAnySingleValue)
{
    EXPECT_EQ (json::parseValue (" 42 ").readAsInt64(), 42);
    EXPECT_EQ (json::parseValue ("\"text\"").readAsString(), "text");
    EXPECT_TRUE (json::parseValue ("false").isBool());
    EXPECT_TRUE (json::parseValue ("null").isVoid());
    EXPECT_EQ (json::parseValue (R"({"a": ["b"]})")["a"][0].readAsString(), "b");
    EXPECT_EQ (failureOf ([]
                          { json::parseValue (""); }),
               (ParseFailure { "Syntax error", 1, 1 }));
}

TEST (JSONReaderTests, ErrorsCarryTheirMessageAndPosition)
{
    struct Case
    {
        std::string text;
        ParseFailure expected;
    };

    const Case cases[] = {
        { "\xEF\xBB\xBF{}", { "Expected an object or array", 1, 1 } },
        { "  x", { "Expected an object or array", 1, 3 } },
        { "[\x80]", { "Illegal UTF8 data", 1, 2 } },
        { "[\"\xC3(\"]", { "Illegal UTF8 data", 1, 3 } },
        { "[\"\xF8\x88\x80\x80\x80\"]", { "Illegal UTF8 data", 1, 3 } },
        { "[\"\xF4\x90\x80\x80\"]", { "Illegal UTF8 data", 1, 3 } }, // beyond U+10FFFF
        { "[\"abc\xE2\x82", { "Illegal UTF8 data", 1, 6 } },
        { "[1,]", { "Syntax error", 1, 4 } },
        { "[tru]", { "Syntax error", 1, 2 } },
        { "[\n  1,\n  x\n]", { "Syntax error", 3, 3 } },
        { "[\"\xC3\xA9\", x]", { "Syntax error", 1, 7 } },
        { "[", { "Unexpected EOF in array declaration", 1, 2 } },
        { "[1, ", { "Unexpected EOF in array declaration", 1, 2 } },
        { "[1 2]", { "Expected ',' or ']'", 1, 4 } },
        { "[1", { "Expected ',' or ']'", 1, 3 } },
        { "{", { "Unexpected EOF in object declaration", 1, 2 } },
        { "{1: 2}", { "Expected a name", 1, 2 } },
        { "{\"a\": 1,}", { "Expected a name", 1, 9 } },
        { "{\"\": 1}", { "Property names cannot be empty", 1, 3 } },
        { "{\"a\" 1}", { "Expected ':'", 1, 6 } },
        { "{\"a\": 1 \"b\": 2}", { "Expected ',' or '}'", 1, 9 } },
        { "[1e+5]", { "Syntax error in number", 1, 4 } },
        { "[1.2.3]", { "Syntax error in number", 1, 5 } },
        { "[12a]", { "Syntax error in number", 1, 4 } },
        { "[1e]", { "Syntax error in number", 1, 4 } },
        { "[-]", { "Syntax error in number", 1, 3 } },
        { "[\"abc", { "Unexpected EOF in string constant", 1, 6 } },
        { "[\"abc\\", { "Unexpected EOF in string constant", 1, 7 } },
        { "[\"\\u12G4\"]", { "Syntax error in unicode character", 1, 7 } },
        { "[\"\\u12", { "Syntax error in unicode character", 1, 7 } },
        { "[\"\\ud83dx\"]", { "Expected a unicode low surrogate codepoint", 1, 9 } },
        { "[\"\\ud83d\\u0041\"]", { "Expected a unicode low surrogate codepoint", 1, 9 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (failureOf ([&]
                              { json::parse (c.text); }),
                   c.expected)
            << c.text;

    EXPECT_EQ (failureOf ([]
                          { json::parseValue ("x"); }),
               (ParseFailure { "Syntax error", 1, 1 }));
    EXPECT_EQ (valueErrorOf ([]
                             { json::parse (R"({"a": 1, "a": 2})"); }),
               "This object already contains a member with the given name");
}

TEST (JSONReaderTests, DeepNestingIsRefused)
{
    const auto depth = static_cast<size_t> (value::maxNestingDepth);

    const auto deepest = json::parse (std::string (depth, '[') + std::string (depth, ']'));
    EXPECT_TRUE (deepest.isArray());

    EXPECT_EQ (failureOf ([&]
                          { json::parse (std::string (depth + 1, '[') + std::string (depth + 1, ']')); }),
               (ParseFailure { "Nesting is too deep", 1, depth + 1 }));

    EXPECT_EQ (failureOf ([]
                          { json::parse (std::string (1000000, '[')); })
                   .message,
               "Nesting is too deep");

    std::string objects;

    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";

    EXPECT_EQ (failureOf ([&]
                          { json::parseValue (objects); })
                   .message,
               "Nesting is too deep");
}

TEST (JSONReaderTests, LineAndColumnCountCodePoints)
{
    const char* text = "ab\n\xC3\xA9x\n";
    EXPECT_EQ (json::lineAndColumnOf (text, text).line, 1u);
    EXPECT_EQ (json::lineAndColumnOf (text, text + 2).column, 3u);

    const auto afterAccent = json::lineAndColumnOf (text, text + 5);
    EXPECT_EQ (afterAccent.line, 2u);
    EXPECT_EQ (afterAccent.column, 2u);

    EXPECT_EQ (json::lineAndColumnOf (nullptr, text).line, 0u);
    EXPECT_EQ (json::lineAndColumnOf (text, nullptr).column, 0u);
}

TEST (JSONWriterTests, WritesNumbers)
{
    const std::pair<double, const char*> cases[] = {
        { 2.5, "2.5" },
        { 100.0, "100" },
        { 0.1, "0.1" },
        { 1e-7, "1e-7" },
        { 1.0, "1" },
        { -2.5, "-2.5" },
        { 1e20, "100000000000000000000" },
        { 1e21, "1e21" },
        { 0.000001, "0.000001" },
        { 1.5e-7, "1.5e-7" },
        { 123456.789, "123456.789" },
        { 1.7976931348623157e308, "1.7976931348623157e308" },
        { 5e-324, "5e-324" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { std::nan (""), "\"NaN\"" },
        { std::numeric_limits<double>::infinity(), "\"Infinity\"" },
        { -std::numeric_limits<double>::infinity(), "\"-Infinity\"" },
    };

    for (auto& [number, expected] : cases)
        EXPECT_EQ (writeDouble (number), expected);

    EXPECT_EQ (json::toString (value::Value::createFloat32 (0.1f)), "0.10000000149011612");
    EXPECT_EQ (json::toString (value::Value::createInt32 (-7)), "-7");
    EXPECT_EQ (json::toString (value::Value::createInt64 (std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ (json::toString (value::Value::createBool (false)), "false");
    EXPECT_EQ (json::toString (value::Value()), "null");
}

TEST (JSONWriterTests, WrittenDoublesReadBackExactly)
{
    std::mt19937_64 random (1234);
    std::uniform_int_distribution<uint64_t> bits;

    for (int i = 0; i < 20000; ++i)
    {
        uint64_t pattern = bits (random);
        double d;
        std::memcpy (&d, &pattern, sizeof (d));

        if (! std::isfinite (d) || d == 0)
            continue;

        const auto text = writeDouble (d);
        const auto back = json::parseValue (text).readAsFloat64();
        ASSERT_EQ (std::memcmp (&back, &d, sizeof (d)), 0) << text;
        ASSERT_LE (text.size(), 25u) << text;
    }
}

TEST (JSONWriterTests, EscapesIntoPureASCII)
{
    EXPECT_EQ (json::quoteString ("\xC3\xA9"), "\"\\u00e9\"");
    EXPECT_EQ (json::quoteString ("\a\b\t\n\f\r\"\\/"), "\"\\a\\b\\t\\n\\f\\r\\\"\\\\/\"");
    EXPECT_EQ (json::quoteString ("\x01\x7F"), "\"\\u0001\\u007f\"");
    EXPECT_EQ (json::quoteString ("\xF0\x9F\x98\x80"), "\"\\ud83d\\ude00\"");
    EXPECT_EQ (json::quoteString (std::string_view ("ab\0cd", 5)), "\"ab\"");
    EXPECT_EQ (json::quoteString ("\xFF"), "\"\\u00ff\""); // a stray byte stands for itself

    std::ostringstream out;
    json::writeEscaped (out, "say \"hi\"\n");
    EXPECT_EQ (out.str(), "say \\\"hi\\\"\\n");

    // Written text reads back as the same text.
    const std::string original = "mixed \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \t \"quoted\" \\";
    EXPECT_EQ (json::parseValue (json::quoteString (original)).readAsString(), original);
}

TEST (JSONWriterTests, LaysOutContainers)
{
    auto o = value::Value::createObject ("ignored");
    auto list = value::Value::createEmptyArray();
    list.addArrayElement (1);
    list.addArrayElement (2);
    o.addMember ("a", list);
    o.addMember ("b", value::Value::createObject ({}));

    EXPECT_EQ (json::toString (o, true), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
    EXPECT_EQ (json::toString (o), "{\"a\": [1, 2], \"b\": {}}");
    EXPECT_EQ (json::toString (value::Value::createEmptyArray(), true), "[]");

    int32_t vector[] = { 1, 2, 3 };
    EXPECT_EQ (json::toString (value::Value (value::Type::createVector (value::Kind::int32, 3), vector, sizeof (vector))), "[1, 2, 3]");

    uint32_t handle = 1;
    const value::ValueView noDictionary (value::Type::createString(), &handle, nullptr);
    EXPECT_EQ (valueErrorOf ([&]
                             { json::toString (noDictionary); }),
               "No string dictionary supplied");
}

TEST (JSONWriterTests, DocumentsSurviveARoundTrip)
{
    const std::string text = R"({"name": "Zephlan", "version": 3, "ratio": 0.75, "tags": ["a", "b", "a"], "nested": {"deep": [[1, 2], [3.5], [], {}], "flag": false}, "none": null})";
    const auto parsed = json::parse (text);
    EXPECT_EQ (json::toString (parsed), text);
    EXPECT_EQ (json::toString (json::parse (json::toString (parsed, true))), text);

    // Each text is stored once, in order of first appearance.
    auto& d = parsed.getDictionary();
    EXPECT_EQ (std::string (d.getRawData(), d.getRawDataSize()), std::string ("Zephlan\0a\0b\0", 12));
}
