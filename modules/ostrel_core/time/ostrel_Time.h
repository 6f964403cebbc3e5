#pragma once

#include <algorithm>
#include <compare>

namespace ostrel::core
{
    /** A length of time in seconds. */
    class TimeDuration
    {
    public:
        constexpr TimeDuration() = default;

        static constexpr TimeDuration fromSeconds (double seconds)
        {
            TimeDuration d;
            d.seconds = seconds;
            return d;
        }
        constexpr double inSeconds() const { return seconds; }

        constexpr TimeDuration operator+ (TimeDuration other) const { return fromSeconds (seconds + other.seconds); }
        constexpr TimeDuration operator- (TimeDuration other) const { return fromSeconds (seconds - other.seconds); }
        constexpr TimeDuration operator-() const { return fromSeconds (-seconds); }

        constexpr auto operator<=> (const TimeDuration&) const = default;

    private:
        double seconds = 0.0;
    };

    /** A position on a timeline in seconds. */
    class TimePosition
    {
    public:
        constexpr TimePosition() = default;

        static constexpr TimePosition fromSeconds (double seconds)
        {
            TimePosition p;
            p.seconds = seconds;
            return p;
        }
        constexpr double inSeconds() const { return seconds; }

        constexpr TimePosition operator+ (TimeDuration d) const { return fromSeconds (seconds + d.inSeconds()); }
        constexpr TimePosition operator- (TimeDuration d) const { return fromSeconds (seconds - d.inSeconds()); }
        constexpr TimeDuration operator- (TimePosition other) const { return TimeDuration::fromSeconds (seconds - other.seconds); }

        constexpr auto operator<=> (const TimePosition&) const = default;

    private:
        double seconds = 0.0;
    };

    /** A length in beats. */
    class BeatDuration
    {
    public:
        constexpr BeatDuration() = default;

        static constexpr BeatDuration fromBeats (double beats)
        {
            BeatDuration d;
            d.beats = beats;
            return d;
        }
        constexpr double inBeats() const { return beats; }

        constexpr BeatDuration operator+ (BeatDuration other) const { return fromBeats (beats + other.beats); }
        constexpr BeatDuration operator- (BeatDuration other) const { return fromBeats (beats - other.beats); }
        constexpr BeatDuration operator-() const { return fromBeats (-beats); }

        constexpr auto operator<=> (const BeatDuration&) const = default;

    private:
        double beats = 0.0;
    };

    /** A position on a timeline in beats. */
    class BeatPosition
    {
    public:
        constexpr BeatPosition() = default;

        static constexpr BeatPosition fromBeats (double beats)
        {
            BeatPosition p;
            p.beats = beats;
            return p;
        }
        constexpr double inBeats() const { return beats; }

        constexpr BeatPosition operator+ (BeatDuration d) const { return fromBeats (beats + d.inBeats()); }
        constexpr BeatPosition operator- (BeatDuration d) const { return fromBeats (beats - d.inBeats()); }
        constexpr BeatDuration operator- (BeatPosition other) const { return BeatDuration::fromBeats (beats - other.beats); }

        constexpr auto operator<=> (const BeatPosition&) const = default;

    private:
        double beats = 0.0;
    };

    /** A half-open range between two positions; the start never lies after the end. */
    template <typename PositionType>
    class RangeType
    {
    public:
        constexpr RangeType() = default;

        /** Makes the range between two positions given in any order. */
        static constexpr RangeType between (PositionType a, PositionType b)
        {
            RangeType r;
            r.start = std::min (a, b);
            r.end = std::max (a, b);
            return r;
        }

        constexpr PositionType getStart() const { return start; }
        constexpr PositionType getEnd() const { return end; }
        constexpr auto getLength() const { return end - start; }
        constexpr bool isEmpty() const { return ! (start < end); }

        constexpr bool operator== (const RangeType&) const = default;

    private:
        PositionType start {}, end {};
    };

    using TimeRange = RangeType<TimePosition>;
    using BeatRange = RangeType<BeatPosition>;
} // namespace ostrel::core
