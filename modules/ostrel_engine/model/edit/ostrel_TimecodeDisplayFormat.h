#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** How times are shown: its type is 0 for clock time with milliseconds, 1 for bars, beats and
        ticks, 2, 3 and 4 for clock time with frames at 24, 25 and 30 per second.
        Stored as "seconds", "beats", "fps24", "fps25" or "fps30". */
    struct TimecodeDisplayFormat
    {
        int type = 0;

        /** The stored text; a type outside 1 to 4 gives "seconds". */
        juce::String toString() const;

        /** Exact, case-sensitive reading of the stored text; any other text gives type 0. */
        static TimecodeDisplayFormat fromString (const juce::String&);

        bool operator== (const TimecodeDisplayFormat&) const = default;
    };
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::TimecodeDisplayFormat>
    {
        static ostrel::engine::TimecodeDisplayFormat fromVar (const var& v) { return ostrel::engine::TimecodeDisplayFormat::fromString (v.toString()); }
        static var toVar (const ostrel::engine::TimecodeDisplayFormat& f) { return f.toString(); }
    };
} // namespace juce
