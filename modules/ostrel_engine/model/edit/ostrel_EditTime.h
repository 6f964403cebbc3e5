#pragma once

#include <ostrel_core/time/ostrel_Time.h>
#include <variant>

namespace ostrel::engine
{
    class TempoSections;
    class TempoSequence;
    struct EditDuration;

    //==============================================================================
    /** A position in an edit, held either in seconds or in beats.

        Operations that mix the two kinds convert through a tempo map: either an edit's
        TempoSequence, whose pending updates are completed first (message thread), or a
        TempoSections table directly. A value whose kind was lost (a variant left valueless)
        throws std::bad_variant_access when it is read.
    */
    struct EditTime
    {
        constexpr EditTime() = default;
        constexpr EditTime (core::TimePosition t) noexcept
            : position (t)
        {
        }
        constexpr EditTime (core::BeatPosition b) noexcept
            : position (b)
        {
        }

        bool isBeats() const;

        std::variant<core::TimePosition, core::BeatPosition> position;

        //==============================================================================
        /** The position converted to the duration's kind, plus the duration. */
        static EditTime add (EditTime, EditDuration, TempoSequence&);
        /** The position converted to the duration's kind, minus the duration. */
        static EditTime subtract (EditTime, EditDuration, TempoSequence&);
        /** a minus b, in a's kind. */
        static EditDuration difference (EditTime a, EditTime b, TempoSequence&);
        /** Compared in beats when a is in beats, otherwise in seconds. */
        static bool equals (EditTime a, EditTime b, TempoSequence&);
        /** Compared as they are when of one kind, otherwise in seconds. */
        static bool greaterThan (EditTime a, EditTime b, TempoSequence&);
        /** Compared as they are when of one kind, otherwise in seconds. */
        static bool lessOrEqual (EditTime a, EditTime b, TempoSequence&);
        /** The smaller of a and b, in a's kind. */
        static EditTime min (EditTime a, EditTime b, TempoSequence&);
        /** The larger of a and b, in a's kind. */
        static EditTime max (EditTime a, EditTime b, TempoSequence&);
        /** The position as a number of beats (beats true) or of seconds, converted when its
            kind differs. */
        static double toNumber (EditTime, bool beats, TempoSequence&);
        /** A position of that many beats (beats true) or seconds. */
        static EditTime fromNumber (double, bool beats);

        static EditTime add (EditTime, EditDuration, const TempoSections&);
        static EditTime subtract (EditTime, EditDuration, const TempoSections&);
        static EditDuration difference (EditTime a, EditTime b, const TempoSections&);
        static bool equals (EditTime a, EditTime b, const TempoSections&);
        static bool greaterThan (EditTime a, EditTime b, const TempoSections&);
        static bool lessOrEqual (EditTime a, EditTime b, const TempoSections&);
        static EditTime min (EditTime a, EditTime b, const TempoSections&);
        static EditTime max (EditTime a, EditTime b, const TempoSections&);
    };

    //==============================================================================
    /** A length in an edit, held either in seconds or in beats. */
    struct EditDuration
    {
        constexpr EditDuration() = default;
        constexpr EditDuration (core::TimeDuration t) noexcept
            : duration (t)
        {
        }
        constexpr EditDuration (core::BeatDuration b) noexcept
            : duration (b)
        {
        }

        bool isBeats() const;

        std::variant<core::TimeDuration, core::BeatDuration> duration;
    };

    //==============================================================================
    /** A range in an edit, with both ends in seconds or both in beats. */
    struct EditTimeRange
    {
        constexpr EditTimeRange() = default;
        constexpr EditTimeRange (core::TimeRange r) noexcept
            : range (r)
        {
        }
        constexpr EditTimeRange (core::BeatRange r) noexcept
            : range (r)
        {
        }

        bool isBeats() const;
        EditTime getStart() const;
        EditTime getEnd() const;

        std::variant<core::TimeRange, core::BeatRange> range;
    };
} // namespace ostrel::engine
