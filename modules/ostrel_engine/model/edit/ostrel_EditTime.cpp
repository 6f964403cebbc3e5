#include "ostrel_EditTime.h"

#include <ostrel_engine/model/edit/ostrel_TempoSections.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        using core::BeatDuration;
        using core::BeatPosition;
        using core::TimeDuration;
        using core::TimePosition;

        template <typename Variant>
        bool holdsSecondKind (const Variant& v)
        {
            if (v.valueless_by_exception())
                throw std::bad_variant_access();

            return v.index() == 1;
        }

        TimePosition toTime (EditTime t, const TempoSections& sections)
        {
            if (holdsSecondKind (t.position))
                return TimePosition::fromSeconds (sections.beatsToTime (std::get<BeatPosition> (t.position).inBeats()));

            return std::get<TimePosition> (t.position);
        }

        BeatPosition toBeats (EditTime t, const TempoSections& sections)
        {
            if (holdsSecondKind (t.position))
                return std::get<BeatPosition> (t.position);

            return BeatPosition::fromBeats (sections.timeToBeats (std::get<TimePosition> (t.position).inSeconds()));
        }

        /** b converted to the kind of a. */
        EditTime inKindOf (EditTime a, EditTime b, const TempoSections& sections)
        {
            if (holdsSecondKind (a.position))
                return toBeats (b, sections);

            return toTime (b, sections);
        }

        /** The value of a position of known kind, in its own unit. */
        double valueOf (EditTime t)
        {
            if (holdsSecondKind (t.position))
                return std::get<BeatPosition> (t.position).inBeats();

            return std::get<TimePosition> (t.position).inSeconds();
        }
    } // namespace

    //==============================================================================
    bool EditTime::isBeats() const { return holdsSecondKind (position); }
    bool EditDuration::isBeats() const { return holdsSecondKind (duration); }
    bool EditTimeRange::isBeats() const { return holdsSecondKind (range); }

    EditTime EditTimeRange::getStart() const
    {
        if (isBeats())
            return std::get<core::BeatRange> (range).getStart();

        return std::get<core::TimeRange> (range).getStart();
    }

    EditTime EditTimeRange::getEnd() const
    {
        if (isBeats())
            return std::get<core::BeatRange> (range).getEnd();

        return std::get<core::TimeRange> (range).getEnd();
    }

    //==============================================================================
    EditTime EditTime::add (EditTime t, EditDuration d, const TempoSections& sections)
    {
        if (d.isBeats())
            return toBeats (t, sections) + std::get<BeatDuration> (d.duration);

        return toTime (t, sections) + std::get<TimeDuration> (d.duration);
    }

    EditTime EditTime::subtract (EditTime t, EditDuration d, const TempoSections& sections)
    {
        if (d.isBeats())
            return toBeats (t, sections) - std::get<BeatDuration> (d.duration);

        return toTime (t, sections) - std::get<TimeDuration> (d.duration);
    }

    EditDuration EditTime::difference (EditTime a, EditTime b, const TempoSections& sections)
    {
        if (a.isBeats())
            return std::get<BeatPosition> (a.position) - toBeats (b, sections);

        return std::get<TimePosition> (a.position) - toTime (b, sections);
    }

    bool EditTime::equals (EditTime a, EditTime b, const TempoSections& sections)
    {
        return valueOf (a) == valueOf (inKindOf (a, b, sections));
    }

    bool EditTime::greaterThan (EditTime a, EditTime b, const TempoSections& sections)
    {
        if (a.isBeats() == b.isBeats())
            return valueOf (a) > valueOf (b);

        return toTime (a, sections) > toTime (b, sections);
    }

    bool EditTime::lessOrEqual (EditTime a, EditTime b, const TempoSections& sections)
    {
        return ! greaterThan (a, b, sections);
    }

    EditTime EditTime::min (EditTime a, EditTime b, const TempoSections& sections)
    {
        auto converted = inKindOf (a, b, sections);
        return valueOf (converted) < valueOf (a) ? converted : a;
    }

    EditTime EditTime::max (EditTime a, EditTime b, const TempoSections& sections)
    {
        auto converted = inKindOf (a, b, sections);
        return valueOf (converted) > valueOf (a) ? converted : a;
    }

    //==============================================================================
    EditTime EditTime::add (EditTime t, EditDuration d, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return add (t, d, tempo.getTempoSections());
    }

    EditTime EditTime::subtract (EditTime t, EditDuration d, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return subtract (t, d, tempo.getTempoSections());
    }

    EditDuration EditTime::difference (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return difference (a, b, tempo.getTempoSections());
    }

    bool EditTime::equals (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return equals (a, b, tempo.getTempoSections());
    }

    bool EditTime::greaterThan (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return greaterThan (a, b, tempo.getTempoSections());
    }

    bool EditTime::lessOrEqual (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return lessOrEqual (a, b, tempo.getTempoSections());
    }

    double EditTime::toNumber (EditTime t, bool beats, TempoSequence& tempo)
    {
        if (t.isBeats() == beats)
            return valueOf (t);

        tempo.flushPendingUpdates();
        return beats ? toBeats (t, tempo.getTempoSections()).inBeats() : toTime (t, tempo.getTempoSections()).inSeconds();
    }

    EditTime EditTime::fromNumber (double value, bool beats)
    {
        if (beats)
            return BeatPosition::fromBeats (value);

        return TimePosition::fromSeconds (value);
    }

    EditTime EditTime::min (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return min (a, b, tempo.getTempoSections());
    }

    EditTime EditTime::max (EditTime a, EditTime b, TempoSequence& tempo)
    {
        tempo.flushPendingUpdates();
        return max (a, b, tempo.getTempoSections());
    }
} // namespace ostrel::engine
