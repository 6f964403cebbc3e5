#include "plenk_JSON.h"

#include "plenk_Grisu2.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <ostream>
#include <utility>

namespace plenk::json
{
    using value::Type;
    using value::Value;
    using value::ValueView;

    namespace
    {
        bool isBlank (char c) noexcept
        {
            return c == ' ' || (c >= 9 && c <= 13);
        }

        // The length of a UTF-8 sequence as its lead byte announces it (0 for a byte
        // that cannot lead one).
        int getSequenceLength (uint8_t lead) noexcept
        {
            if (lead < 0x80)
                return 1;

            if ((lead & 0x40) == 0)
                return 0;

            if ((lead & 0x20) == 0)
                return 2;

            if ((lead & 0x10) == 0)
                return 3;

            if ((lead & 0x08) == 0)
                return 4;

            return 0;
        }

        // Checks the sequence at p (which lies before end): its length, or 0 when it is
        // not valid.
        int checkSequence (const uint8_t* p, const uint8_t* end) noexcept
        {
            const auto length = getSequenceLength (*p);

            if (length <= 1)
                return length;

            if (end - p < length)
                return 0;

            for (int i = 1; i < length; ++i)
                if ((p[i] & 0xC0) != 0x80)
                    return 0;

            if (length == 4)
            {
                const auto codePoint = (static_cast<uint32_t> (p[0] & 0x07) << 18) | (static_cast<uint32_t> (p[1] & 0x3F) << 12) | (static_cast<uint32_t> (p[2] & 0x3F) << 6) | static_cast<uint32_t> (p[3] & 0x3F);

                if (codePoint > 0x10FFFF)
                    return 0;
            }

            return length;
        }

        uint32_t decodeSequence (const uint8_t* p, int length) noexcept
        {
            static constexpr uint8_t leadMasks[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
            uint32_t codePoint = p[0] & leadMasks[length];

            for (int i = 1; i < length; ++i)
                codePoint = (codePoint << 6) | (p[i] & 0x3Fu);

            return codePoint;
        }

        void appendUTF8 (std::string& out, uint32_t c)
        {
            if (c < 0x80)
            {
                out += static_cast<char> (c);
            }
            else if (c < 0x800)
            {
                out += static_cast<char> (0xC0 | (c >> 6));
                out += static_cast<char> (0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                out += static_cast<char> (0xE0 | (c >> 12));
                out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char> (0x80 | (c & 0x3F));
            }
            else
            {
                out += static_cast<char> (0xF0 | (c >> 18));
                out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char> (0x80 | (c & 0x3F));
            }
        }

        locale_t getCLocale()
        {
            static const locale_t c = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
            return c;
        }

        // A dictionary that knows a single text, under handle 1: it lets a string be
        // appended to a value through the usual re-mapping of handles.
        struct SingleTextDictionary : public value::StringDictionary
        {
            explicit SingleTextDictionary (std::string_view t) noexcept
                : text (t)
            {
            }

            Handle getHandleForString (std::string_view) override { return { 1 }; }
            std::string_view getStringForHandle (Handle h) const override { return h.handle == 0 ? std::string_view() : text; }

            std::string_view text;
        };

        //==============================================================================
        class Parser
        {
        public:
            explicit Parser (std::string_view text)
                : start (text.data())
                , current (text.data())
                , end (text.data() + text.size())
            {
                checkUTF8();

                // A zero byte ends the text.
                if (auto* zero = text.empty() ? nullptr : static_cast<const char*> (std::memchr (start, 0, text.size())))
                    end = zero;
            }

            Value parseDocument()
            {
                skipBlanks();

                if (atEnd())
                    return {};

                if (*current == '[')
                    return readArray (0);

                if (*current == '{')
                    return readObject (0);

                fail ("Expected an object or array", current);
            }

            Value parseSingleValue()
            {
                Value result;
                readValue (0, [&] (auto&& v)
                           { result = std::forward<decltype (v)> (v); });
                return result;
            }

        private:
            const char* start;
            const char* current;
            const char* end;
            std::string scratch;

            bool atEnd() const noexcept { return current >= end; }

            [[noreturn]] void fail (const char* message, const char* position) const
            {
                throw ParseError (message, lineAndColumnOf (start, position));
            }

            void skipBlanks() noexcept
            {
                while (current < end && isBlank (*current))
                    ++current;
            }

            void checkUTF8() const
            {
                auto* p = reinterpret_cast<const uint8_t*> (start);
                auto* e = reinterpret_cast<const uint8_t*> (end);

                while (p < e)
                {
                    if (*p < 0x80)
                    {
                        ++p;
                        continue;
                    }

                    const auto length = checkSequence (p, e);

                    if (length == 0)
                        fail ("Illegal UTF8 data", reinterpret_cast<const char*> (p));

                    p += length;
                }
            }

            //==============================================================================
            template <typename Add>
            void readValue (int depth, Add&& add)
            {
                skipBlanks();
                auto* valueStart = current;

                if (atEnd())
                    fail ("Syntax error", valueStart);

                switch (*current)
                {
                    case '"':
                    {
                        ++current;
                        SingleTextDictionary dictionary (readString (scratch));
                        uint32_t handle = 1;
                        add (ValueView (Type::createString(), &handle, &dictionary));
                        return;
                    }

                    case '-':
                        ++current;
                        skipBlanks();
                        readNumber (true, add);
                        return;

                    case '0':
                    case '1':
                    case '2':
                    case '3':
                    case '4':
                    case '5':
                    case '6':
                    case '7':
                    case '8':
                    case '9':
                        readNumber (false, add);
                        return;

                    case '[':
                        add (readArray (depth));
                        return;

                    case '{':
                        add (readObject (depth));
                        return;

                    case 't':
                        if (skipWord ("true"))
                        {
                            uint32_t word = 1;
                            add (ValueView (Type::createBool(), &word, nullptr));
                            return;
                        }
                        break;

                    case 'f':
                        if (skipWord ("false"))
                        {
                            uint32_t word = 0;
                            add (ValueView (Type::createBool(), &word, nullptr));
                            return;
                        }
                        break;

                    case 'n':
                        if (skipWord ("null"))
                        {
                            add (ValueView());
                            return;
                        }
                        break;

                    default:
                        break;
                }

                fail ("Syntax error", valueStart);
            }

            bool skipWord (std::string_view word) noexcept
            {
                if (static_cast<size_t> (end - current) < word.size() || std::memcmp (current, word.data(), word.size()) != 0)
                    return false;

                current += word.size();
                return true;
            }

            Value readArray (int depth)
            {
                if (depth >= value::maxNestingDepth)
                    fail ("Nesting is too deep", current);

                ++current;
                auto* afterBracket = current;
                auto result = Value::createEmptyArray();
                skipBlanks();

                if (! atEnd() && *current == ']')
                {
                    ++current;
                    return result;
                }

                for (;;)
                {
                    skipBlanks();

                    if (atEnd())
                        fail ("Unexpected EOF in array declaration", afterBracket);

                    readValue (depth + 1, [&] (const auto& v)
                               { result.addArrayElement (v); });
                    skipBlanks();

                    if (! atEnd())
                    {
                        const auto c = *current++;

                        if (c == ',')
                            continue;

                        if (c == ']')
                            return result;

                        --current;
                    }

                    fail ("Expected ',' or ']'", current);
                }
            }

            Value readObject (int depth)
            {
                if (depth >= value::maxNestingDepth)
                    fail ("Nesting is too deep", current);

                ++current;
                auto* afterBrace = current;
                auto result = Value::createObject ({});
                skipBlanks();

                if (! atEnd() && *current == '}')
                {
                    ++current;
                    return result;
                }

                std::string nameBuffer;

                for (;;)
                {
                    skipBlanks();

                    if (atEnd())
                        fail ("Unexpected EOF in object declaration", afterBrace);

                    if (*current != '"')
                        fail ("Expected a name", current);

                    ++current;
                    auto* afterQuote = current;
                    const auto name = readString (nameBuffer);

                    if (name.empty())
                        fail ("Property names cannot be empty", afterQuote);

                    skipBlanks();

                    if (atEnd() || *current != ':')
                        fail ("Expected ':'", current);

                    ++current;
                    readValue (depth + 1, [&] (const auto& v)
                               { result.addMember (name, v); });
                    skipBlanks();

                    if (! atEnd())
                    {
                        const auto c = *current++;

                        if (c == ',')
                            continue;

                        if (c == '}')
                            return result;

                        --current;
                    }

                    fail ("Expected ',' or '}'", current);
                }
            }

            //==============================================================================
            template <typename Add>
            void readNumber (bool negative, Add&& add)
            {
                auto* numberStart = current;
                bool hasPoint = false, hasExponent = false;

                while (current < end)
                {
                    const auto c = *current;

                    if (c >= '0' && c <= '9')
                    {
                        ++current;
                    }
                    else if (c == '.' && ! hasPoint && ! hasExponent)
                    {
                        hasPoint = true;
                        ++current;
                    }
                    else if ((c == 'e' || c == 'E') && ! hasExponent)
                    {
                        hasExponent = true;
                        ++current;

                        if (current < end && *current == '-')
                            ++current;
                    }
                    else
                    {
                        break;
                    }
                }

                if (! atEnd())
                {
                    const auto c = *current;

                    if (! (isBlank (c) || c == ',' || c == '}' || c == ']'))
                        fail ("Syntax error in number", current);
                }

                if (! hasPoint && ! hasExponent && current != numberStart)
                {
                    // Beyond the int64 range (or at its very edge) the number becomes a double.
                    constexpr auto largest = static_cast<uint64_t> (std::numeric_limits<int64_t>::max());
                    uint64_t magnitude = 0;

                    for (auto* p = numberStart; p < current && magnitude < largest; ++p)
                    {
                        const auto digit = static_cast<uint64_t> (*p - '0');
                        magnitude = magnitude > (largest - digit) / 10 ? largest : magnitude * 10 + digit;
                    }

                    if (magnitude < largest)
                    {
                        auto n = static_cast<int64_t> (magnitude);

                        if (negative)
                            n = -n;

                        add (ValueView (Type::createInt64(), &n, nullptr));
                        return;
                    }
                }

                double d = 0;
                const auto [finish, error] = std::from_chars (numberStart, current, d);

                if (finish != current || error == std::errc::invalid_argument)
                    fail ("Syntax error in number", current);

                if (error == std::errc::result_out_of_range)
                {
                    // Overflow gives infinity and underflow zero, as the C library reads it.
                    const std::string text (numberStart, current);
                    d = strtod_l (text.c_str(), nullptr, getCLocale());
                }

                if (negative)
                    d = -d;

                add (ValueView (Type::createFloat64(), &d, nullptr));
            }

            //==============================================================================
            // Reads up to and past the closing quote; the result points into the text
            // when it holds nothing to decode, otherwise into the buffer.
            std::string_view readString (std::string& buffer)
            {
                auto* textStart = current;

                while (current < end)
                {
                    const auto c = static_cast<uint8_t> (*current);

                    if (c == '"')
                        return { textStart, static_cast<size_t> (current++ - textStart) };

                    if (c == '\\' || c >= 0x80)
                        break;

                    ++current;
                }

                buffer.assign (textStart, current);

                for (;;)
                {
                    if (atEnd())
                        fail ("Unexpected EOF in string constant", current);

                    auto c = static_cast<uint8_t> (*current);

                    if (c == '"')
                    {
                        ++current;
                        return buffer;
                    }

                    if (c == '\\')
                    {
                        ++current;

                        if (atEnd())
                            fail ("Unexpected EOF in string constant", current);

                        c = static_cast<uint8_t> (*current);

                        if (c < 0x80)
                        {
                            ++current;

                            switch (c)
                            {
                                case 'a':
                                    buffer += '\a';
                                    break;
                                case 'b':
                                    buffer += '\b';
                                    break;
                                case 'f':
                                    buffer += '\f';
                                    break;
                                case 'n':
                                    buffer += '\n';
                                    break;
                                case 'r':
                                    buffer += '\r';
                                    break;
                                case 't':
                                    buffer += '\t';
                                    break;
                                case 'u':
                                    appendUTF8 (buffer, readUnicodeEscape());
                                    break;
                                default:
                                    buffer += static_cast<char> (c);
                                    break;
                            }

                            continue;
                        }
                    }

                    if (c < 0x80)
                    {
                        buffer += static_cast<char> (c);
                        ++current;
                    }
                    else
                    {
                        // Checked already: the whole sequence lies before the end.
                        auto* p = reinterpret_cast<const uint8_t*> (current);
                        const auto length = getSequenceLength (*p);
                        appendUTF8 (buffer, decodeSequence (p, length));
                        current += length;
                    }
                }
            }

            uint32_t readHexDigits()
            {
                uint32_t result = 0;

                for (int i = 0; i < 4; ++i)
                {
                    const auto c = atEnd() ? 0 : *current;
                    uint32_t digit;

                    if (c >= '0' && c <= '9')
                        digit = static_cast<uint32_t> (c - '0');
                    else if (c >= 'a' && c <= 'f')
                        digit = static_cast<uint32_t> (c - 'a' + 10);
                    else if (c >= 'A' && c <= 'F')
                        digit = static_cast<uint32_t> (c - 'A' + 10);
                    else
                        fail ("Syntax error in unicode character", current);

                    result = (result << 4) | digit;
                    ++current;
                }

                return result;
            }

            uint32_t readUnicodeEscape()
            {
                const auto unit = readHexDigits();

                if (unit < 0xD800 || unit > 0xDBFF)
                    return unit;

                auto* afterHigh = current;

                if (end - current >= 2 && current[0] == '\\' && current[1] == 'u')
                {
                    current += 2;
                    const auto low = readHexDigits();

                    if (low >= 0xDC00 && low <= 0xDFFF)
                        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }

                fail ("Expected a unicode low surrogate codepoint", afterHigh);
            }
        };

        //==============================================================================
        void appendEscaped (std::string& out, std::string_view text)
        {
            static constexpr char hexDigits[] = "0123456789abcdef";

            auto* p = reinterpret_cast<const uint8_t*> (text.data());
            auto* e = p + text.size();

            auto appendUnit = [&] (uint32_t unit)
            {
                const char escape[] = { '\\', 'u', hexDigits[(unit >> 12) & 15], hexDigits[(unit >> 8) & 15], hexDigits[(unit >> 4) & 15], hexDigits[unit & 15] };
                out.append (escape, sizeof (escape));
            };

            while (p < e && *p != 0)
            {
                // Runs of characters that need no escape are copied at once.
                auto* run = p;

                while (p < e && *p >= 32 && *p <= 126 && *p != '"' && *p != '\\')
                    ++p;

                out.append (reinterpret_cast<const char*> (run), static_cast<size_t> (p - run));

                if (p >= e || *p == 0)
                    break;

                // A byte that does not start a valid sequence stands for itself.
                auto length = checkSequence (p, e);
                uint32_t c = *p;

                if (length > 1)
                    c = decodeSequence (p, length);
                else
                    length = 1;

                p += length;

                switch (c)
                {
                    case 7:
                        out += "\\a";
                        break;
                    case 8:
                        out += "\\b";
                        break;
                    case 9:
                        out += "\\t";
                        break;
                    case 10:
                        out += "\\n";
                        break;
                    case 12:
                        out += "\\f";
                        break;
                    case 13:
                        out += "\\r";
                        break;
                    case '"':
                        out += "\\\"";
                        break;
                    case '\\':
                        out += "\\\\";
                        break;

                    default:
                        if (c > 0xFFFF)
                        {
                            appendUnit (0xD800 + ((c - 0x10000) >> 10));
                            appendUnit (0xDC00 + (c & 0x3FF));
                        }
                        else
                        {
                            appendUnit (c);
                        }
                        break;
                }
            }
        }

        void appendQuoted (std::string& out, std::string_view text)
        {
            out += '"';
            appendEscaped (out, text);
            out += '"';
        }

        void appendInteger (std::string& out, int64_t n)
        {
            char buffer[24];
            const auto result = std::to_chars (buffer, buffer + sizeof (buffer), n);
            out.append (buffer, static_cast<size_t> (result.ptr - buffer));
        }

        void appendDouble (std::string& out, double d)
        {
            if (std::isnan (d))
            {
                out += "\"NaN\"";
                return;
            }

            if (std::isinf (d))
            {
                out += d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
                return;
            }

            if (d == 0)
            {
                out += std::signbit (d) ? "-0.0" : "0.0";
                return;
            }

            if (d < 0)
            {
                out += '-';
                d = -d;
            }

            char digits[32];
            int n = 0, K = 0;
            detail::grisu2 (d, digits, n, K);

            const int kk = n + K;
            std::string text;

            if (kk >= 1 && kk <= 21)
            {
                if (K >= 0)
                {
                    text.assign (digits, static_cast<size_t> (n));
                    text.append (static_cast<size_t> (K), '0');
                    text += ".0";
                }
                else
                {
                    text.assign (digits, static_cast<size_t> (kk));
                    text += '.';
                    text.append (digits + kk, static_cast<size_t> (n - kk));
                }
            }
            else if (kk >= -5 && kk <= 0)
            {
                text = "0.";
                text.append (static_cast<size_t> (-kk), '0');
                text.append (digits, static_cast<size_t> (n));
            }
            else
            {
                int last = n;

                while (last > 1 && digits[last - 1] == '0')
                    --last;

                text += digits[0];

                if (last > 1)
                {
                    text += '.';
                    text.append (digits + 1, static_cast<size_t> (last - 1));
                }

                text += 'e';
                appendInteger (text, kk - 1);
            }

            if (text.size() >= 2 && text.compare (text.size() - 2, 2, ".0") == 0)
                text.resize (text.size() - 2);

            out += text;
        }

        //==============================================================================
        class Writer
        {
        public:
            Writer (std::string& o, bool useLineBreaks)
                : out (o)
                , indentStep (useLineBreaks ? 2 : 0)
            {
            }

            void write (const ValueView& v)
            {
                switch (v.getKind())
                {
                    case value::Kind::void_:
                        out += "null";
                        break;

                    case value::Kind::boolean:
                        out += v.readAsBool() ? "true" : "false";
                        break;

                    case value::Kind::int32:
                    case value::Kind::int64:
                        appendInteger (out, v.readAsInt64());
                        break;

                    case value::Kind::float32:
                    case value::Kind::float64:
                        appendDouble (out, v.readAsFloat64());
                        break;

                    case value::Kind::string:
                        if (v.getDictionary() == nullptr)
                            value::throwError ("No string dictionary supplied");

                        appendQuoted (out, v.readAsString());
                        break;

                    case value::Kind::vector:
                    case value::Kind::primitiveArray:
                    case value::Kind::complexArray:
                        writeList (v, '[', ']', false);
                        break;

                    case value::Kind::object:
                        writeList (v, '{', '}', true);
                        break;

                    default:
                        value::throwError ("Invalid type");
                }
            }

        private:
            std::string& out;
            const int indentStep;
            int indent = 0;

            void newLine()
            {
                out += '\n';
                out.append (static_cast<size_t> (indent), ' ');
            }

            void writeList (const ValueView& v, char open, char close, bool withNames)
            {
                if (v.size() == 0)
                {
                    out += open;
                    out += close;
                    return;
                }

                out += open;

                if (indentStep != 0)
                {
                    indent += indentStep;
                    newLine();
                }

                bool first = true;

                for (auto i = v.begin(), e = v.end(); i != e; ++i)
                {
                    if (! first)
                    {
                        if (indentStep != 0)
                        {
                            out += ',';
                            newLine();
                        }
                        else
                        {
                            out += ", ";
                        }
                    }

                    first = false;

                    if (withNames)
                    {
                        appendQuoted (out, i.getName());
                        out += ": ";
                    }

                    write (*i);
                }

                if (indentStep != 0)
                {
                    indent -= indentStep;
                    newLine();
                }

                out += close;
            }
        };
    } // namespace

    //==============================================================================
    value::Value parse (std::string_view text)
    {
        return Parser (text).parseDocument();
    }

    value::Value parseValue (std::string_view text)
    {
        return Parser (text).parseSingleValue();
    }

    std::string toString (const value::ValueView& v, bool useLineBreaks)
    {
        std::string result;
        Writer (result, useLineBreaks).write (v);
        return result;
    }

    std::string quoteString (std::string_view text)
    {
        std::string result;
        result.reserve (text.size() + 2);
        appendQuoted (result, text);
        return result;
    }

    void writeEscaped (std::ostream& out, std::string_view text)
    {
        std::string escaped;
        appendEscaped (escaped, text);
        out << escaped;
    }

    LineAndColumn lineAndColumnOf (const char* start, const char* position)
    {
        if (start == nullptr || position == nullptr)
            return {};

        LineAndColumn result { 1, 1 };
        auto* p = reinterpret_cast<const uint8_t*> (start);
        auto* target = reinterpret_cast<const uint8_t*> (position);

        while (p < target && *p != 0)
        {
            const auto c = *p;
            const auto length = getSequenceLength (c);
            p += length > 0 ? length : 1;
            ++result.column;

            if (c == '\n')
            {
                ++result.line;
                result.column = 1;
            }
        }

        return result;
    }
} // namespace plenk::json
