#include "plenk_StringUtilities.h"

namespace plenk
{
    namespace
    {
        std::string_view withoutLeadingWhitespace (std::string_view text) noexcept
        {
            size_t start = 0;

            while (start < text.size() && isWhitespace (text[start]))
                ++start;

            return text.substr (start);
        }

        std::string_view withoutTrailingWhitespace (std::string_view text) noexcept
        {
            auto end = text.size();

            while (end > 0 && isWhitespace (text[end - 1]))
                --end;

            return text.substr (0, end);
        }
    } // namespace

    std::string trim (std::string_view text)
    {
        return std::string (withoutTrailingWhitespace (withoutLeadingWhitespace (text)));
    }

    std::string trimStart (std::string_view text)
    {
        return std::string (withoutLeadingWhitespace (text));
    }

    std::string trimEnd (std::string_view text)
    {
        return std::string (withoutTrailingWhitespace (text));
    }
} // namespace plenk
