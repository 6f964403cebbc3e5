#pragma once

// Small text helpers shared by the library.

#include <string>
#include <string_view>

namespace plenk
{
    /** True for a space and for the characters 9 to 13 (tab, line feed, vertical tab,
        form feed and carriage return).
    */
    constexpr bool isWhitespace (char c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    /** The text without leading and trailing whitespace; an all-blank text gives the
        empty text.
    */
    std::string trim (std::string_view text);

    /** The text without leading whitespace. */
    std::string trimStart (std::string_view text);

    /** The text without trailing whitespace. */
    std::string trimEnd (std::string_view text);
} // namespace plenk
