#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** A musical scale: its type and the step pattern of its degrees. */
    class Scale
    {
    public:
        /** The scale types, stored as their numbers. A number outside 0 to 10 is kept as it is. */
        enum ScaleType : int
        {
            major = 0,
            minor = 1,
            ionian = 2,
            dorian = 3,
            phrygian = 4,
            lydian = 5,
            mixolydian = 6,
            aeolian = 7,
            locrian = 8,
            melodicMinor = 9,
            harmonicMinor = 10
        };
    };
} // namespace ostrel::engine

namespace juce
{
    /** A scale type is stored as its number; a value that is not a number reads as 0 (major). */
    template <>
    struct VariantConverter<ostrel::engine::Scale::ScaleType>
    {
        static ostrel::engine::Scale::ScaleType fromVar (const var& v) { return static_cast<ostrel::engine::Scale::ScaleType> (static_cast<int> (v)); }
        static var toVar (ostrel::engine::Scale::ScaleType t) { return static_cast<int> (t); }
    };
} // namespace juce
