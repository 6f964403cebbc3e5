#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
    /** Colours are stored as the lower-case hexadecimal text of their 32-bit ARGB value; reading
        takes the hexadecimal digits of the text (other characters are skipped). */
    template <>
    struct VariantConverter<Colour>
    {
        static Colour fromVar (const var& v) { return Colour ((uint32) v.toString().getHexValue32()); }
        static var toVar (const Colour& c) { return String::toHexString ((int) c.getARGB()); }
    };
} // namespace juce
