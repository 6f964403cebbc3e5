#pragma once

// JSON text to typed values and back. The reader takes UTF-8 and reports errors
// with a line and column; the writer produces plain ASCII.

#include <plenk/value/plenk_Value.h>

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plenk::json
{
    /** A position in a text, both counted from 1 (0, 0 when there is none). */
    struct LineAndColumn
    {
        size_t line = 0;
        size_t column = 0;
    };

    /** A reader error: what() is the message; line and column give its position. */
    class ParseError : public std::runtime_error
    {
    public:
        ParseError (const char* message, LineAndColumn position)
            : std::runtime_error (message)
            , line (position.line)
            , column (position.column)
        {
        }

        size_t line = 0;
        size_t column = 0;
    };

    /** Reads a document: after any blanks it must start an object or an array, or end
        (which gives a void value). Whatever follows the top-level value is ignored.
        Throws ParseError, or value::Error for a repeated member name.
    */
    value::Value parse (std::string_view text);

    /** Reads any single JSON value. */
    value::Value parseValue (std::string_view text);

    /** The JSON text of a value, on one line or laid out with line breaks and an
        indent of two spaces per level.
    */
    std::string toString (const value::ValueView& value, bool useLineBreaks = false);

    /** The text in double quotes, escaped as the writer escapes it. */
    std::string quoteString (std::string_view text);

    /** Writes the text escaped, without quotes: the output is pure ASCII. */
    void writeEscaped (std::ostream& out, std::string_view text);

    /** The line and column of a position in a text. */
    LineAndColumn lineAndColumnOf (const char* start, const char* position);
} // namespace plenk::json
