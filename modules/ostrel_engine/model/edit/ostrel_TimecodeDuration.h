#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;

    /** A length held in seconds, in beats, or both; beatsPerBar splits the beats into bars. */
    class TimecodeDuration : public juce::ReferenceCountedObject
    {
    public:
        TimecodeDuration() = default;

        /** The length from start to end both in seconds and in beats over the edit's tempo
            sequence, with the numerator of the time signature in effect at start. */
        TimecodeDuration (Edit&, core::TimePosition start, core::TimePosition end);

        static TimecodeDuration fromSeconds (core::TimeDuration);
        static TimecodeDuration fromBeats (core::BeatDuration, int beatsPerBar);

        std::optional<core::TimeDuration> seconds;
        std::optional<core::BeatDuration> beats;
        int beatsPerBar = 0; ///< 0 when not given
    };
} // namespace ostrel::engine
