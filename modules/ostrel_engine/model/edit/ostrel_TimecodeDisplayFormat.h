#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class TempoSequence;
    class TimecodeDuration;

    /** How times are shown: its type is 0 for clock time with milliseconds, 1 for bars, beats and
        ticks (960 a beat), 2, 3 and 4 for clock time with frames at 24, 25 and 30 per second.
        Stored as "seconds", "beats", "fps24", "fps25" or "fps30".

        Bars and beats count from 1 in the texts, and go through the tempo sequence, whose
        pending rebuild is completed first (message thread).
    */
    struct TimecodeDisplayFormat
    {
        int type = 0;

        /** The stored text; a type outside 1 to 4 gives "seconds". */
        juce::String toString() const;

        /** Exact, case-sensitive reading of the stored text; any other text gives type 0. */
        static TimecodeDisplayFormat fromString (const juce::String&);

        bool operator== (const TimecodeDisplayFormat&) const = default;

        bool isBarsBeats() const noexcept { return type == 1; }
        bool isMilliseconds() const noexcept { return type != 1 && ! isFrames(); }
        bool isFrames() const noexcept { return type >= 2 && type <= 4; }

        /** 24, 25 or 30 for the frame types, else 0. */
        int getFramesPerSecond() const noexcept;

        //==============================================================================
        /** A time as text: "bar|beat|ticks" such as 1|1|000, or clock time such as 0:01:500 or
            0:01:12. With isRelative, a time before 0 in bars and beats counts back from 0. */
        juce::String getString (TempoSequence&, core::TimePosition, bool isRelative) const;

        /** The fields of a time display, parts[0] the smallest (ticks, milliseconds or frames),
            parts[3] the largest (hours; empty in bars and beats). Bars and beats count from 1
            unless isDuration. */
        void getPartStrings (const TimecodeDuration&, TempoSequence&, bool isDuration, juce::String parts[4]) const;

        /** The duration with one field (0 the smallest, as in getPartStrings) set to a value. */
        TimecodeDuration withPartValue (const TimecodeDuration&, TempoSequence&, int part, int value, bool isDuration) const;

        /** "h:mm:ss" (from an hour on, "hh:mm:ss") or "m:ss", with "-" before a negative time,
            followed by ":" and the step within the second when stepsPerSecond is above 0. The
            step is rounded, the fields before it are cut: 59.9996 s at 1000 steps is 0:59:000. */
        static juce::String formatSeconds (double seconds, int stepsPerSecond);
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
