#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class TempoSequence;
    class TempoSetting;

    /** A snap grid: a display format's type (as in TimecodeDisplayFormat) with a level, from the
        finest step upwards.

        Levels: 0 to 12 in clock time (1 millisecond to 30 minutes); 0 to 18 in bars and beats
        (1 tick, 2 and 5 ticks, 1/64 to 1/2 beat or the triplet steps 1/48 to 1/3 beat, a beat,
        a bar, then 2 to 1024 bars); 0 to 14 with frames (1/100 frame, a frame, then 1 second to
        an hour).
    */
    struct TimecodeSnapGrid
    {
        int type = 0;
        int level = 0;

        bool operator== (const TimecodeSnapGrid&) const = default;

        /** The highest valid level of a type. */
        static int getMaxLevel (int type) noexcept;

        /** The same type with the level limited to the valid ones. */
        TimecodeSnapGrid withLevel (int newLevel) const noexcept;

        /** The level's name, such as "1/16 beat", "Bar", "4 bars" or "5 seconds". The triplet steps
            are named when isTripletOverride is set or the time signature at the tempo has triplets. */
        juce::String getDescription (const TempoSetting&, bool isTripletOverride) const;

        /** The length of one step, a beat lasting 240 / (denominator x bpm) seconds at the tempo. */
        double getIntervalSeconds (const TempoSetting&, bool isTripletOverride) const;

        /** The length of one step of the clock and frame types, which need no tempo (0 for bars
            and beats). */
        double getFixedIntervalSeconds() const noexcept;

        /** A time moved onto the grid: adjustment 0 rounds down, 0.4999999999 to the nearest and
            0.9999999999 up. */
        core::TimePosition roundTime (core::TimePosition, TempoSequence&, double adjustment, bool triplets) const;

        /** roundTime() down, with the triplets of the time signature in effect at the time. */
        core::TimePosition roundTimeDown (core::TimePosition, TempoSequence&) const;

        /** The label of a grid line at the time, such as "Bar 3", "2|3" or "0:05". */
        juce::String getTimeLabel (core::TimePosition, TempoSequence&) const;

        /** The coarsest level, from this one up, whose grid still has a line at the time. */
        TimecodeSnapGrid getCoarsestMatchingLevel (core::TimePosition, TempoSequence&, bool triplets) const;

        /** The finest level of this type whose step spans more than 12 pixels. */
        TimecodeSnapGrid getSnapTypeForZoom (const TempoSetting&, double secondsPerPixel, bool triplets) const;

        /** Walks the lines of a grid from a time on. */
        struct LineIterator;
    };

    //==============================================================================
    /** Walks the lines of a grid from a time on. */
    struct TimecodeSnapGrid::LineIterator
    {
        LineIterator (TempoSequence&, TimecodeSnapGrid, core::TimePosition start, bool tripletOverride);

        /** Moves to the next grid line after the current time and returns its time;
            currentLineGrid then tells the coarsest level that has a line there. */
        core::TimePosition next();

        TempoSequence& sequence;
        TimecodeSnapGrid grid;
        TimecodeSnapGrid currentLineGrid;
        core::TimePosition time;
        bool tripletOverride = false;
    };
} // namespace ostrel::engine
