#include "ostrel_TempoSections.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::engine
{
    namespace
    {
        /** Bar numbers of far-away times stay within an int (NaN gives the lowest). */
        int toBarNumber (double bars) noexcept
        {
            constexpr auto highest = std::numeric_limits<int>::max();
            constexpr auto lowest = std::numeric_limits<int>::min();

            if (bars >= (double) highest)
                return highest;

            if (bars > (double) lowest)
                return (int) bars;

            return lowest;
        }
    } // namespace

    //==============================================================================
    size_t TempoSections::indexOfSectionAtTime (double seconds) const noexcept
    {
        // the last section whose start is not after the time; the first when all start later
        auto next = std::upper_bound (sections.begin(), sections.end(), seconds, [] (double t, const Section& s)
                                      { return t < s.startTime; });

        return next == sections.begin() ? 0 : (size_t) (next - sections.begin()) - 1;
    }

    size_t TempoSections::indexOfSectionAtBeat (double beats) const noexcept
    {
        auto next = std::upper_bound (sections.begin(), sections.end(), beats, [] (double b, const Section& s)
                                      { return b < s.startBeat; });

        return next == sections.begin() ? 0 : (size_t) (next - sections.begin()) - 1;
    }

    double TempoSections::timeToBeats (double seconds) const noexcept
    {
        if (sections.empty())
            return 0.0;

        auto& s = sections[indexOfSectionAtTime (seconds)];
        return (seconds - s.startTime) * s.beatsPerSecond + s.startBeat;
    }

    double TempoSections::beatsToTime (double beats) const noexcept
    {
        if (sections.empty())
            return 0.0;

        auto& s = sections[indexOfSectionAtBeat (beats)];
        return (beats - s.startBeat) * s.secondsPerBeat + s.startTime;
    }

    BarBeatPosition TempoSections::timeToBarsBeats (double seconds) const noexcept
    {
        if (sections.empty())
            return {};

        auto& s = sections[indexOfSectionAtTime (seconds)];
        const auto beatsFromBarLine = (seconds - s.firstBarTime) * s.beatsPerSecond;

        // Between the section's start and its first bar line, the time is still in the bar in
        // which the section starts; that bar keeps the length it started with.
        if (seconds >= s.startTime && seconds < s.firstBarTime)
            return { s.firstBarNumber - 1, s.previousNumerator + beatsFromBarLine, s.previousNumerator };

        const auto n = (double) s.numerator;
        auto beats = std::fmod (beatsFromBarLine, n);

        if (beats < 0.0)
            beats = std::fmod (beats + n, n);

        return { toBarNumber (s.firstBarNumber + std::floor (beatsFromBarLine / n)), beats, s.numerator };
    }

    double TempoSections::barsBeatsToTime (BarBeatPosition position) const noexcept
    {
        if (sections.empty())
            return 0.0;

        const auto bars = (int64_t) position.bars;
        const auto beats = position.beats;

        // Sections whose first bar comes after bar + 1 can't hold the position: skip them at once.
        auto firstTooLate = std::upper_bound (sections.begin(), sections.end(), bars + 1, [] (int64_t b, const Section& s)
                                              { return b < (int64_t) s.firstBarNumber; });
        auto i = (size_t) (firstTooLate - sections.begin());

        if (i == 0)
            i = 1; // the first section takes every position before it

        for (;;)
        {
            auto& s = sections[--i];

            // the position lies after this section's start, in the bar before its first bar line
            if (s.firstBarNumber == bars + 1 && beats >= s.previousNumerator - s.beatsToFirstBar)
                return s.firstBarTime - (s.previousNumerator - beats) * s.secondsPerBeat;

            if (s.firstBarNumber <= bars || i == 0)
            {
                const auto wholeBarBeats = (bars - (int64_t) s.firstBarNumber) * (int64_t) s.numerator;
                return ((double) wholeBarBeats + beats) * s.secondsPerBeat + s.firstBarTime;
            }
        }
    }

    double TempoSections::barsBeatsToBeats (BarBeatPosition position) const noexcept
    {
        return timeToBeats (barsBeatsToTime (position));
    }

    //==============================================================================
    double TempoSections::Cursor::seek (double seconds) noexcept
    {
        auto& s = sections->sections;

        if (s.empty())
        {
            index = 0;
            time = seconds;
            return time;
        }

        const auto last = s.size() - 1;

        if (index > last)
        {
            index = last;
            time = s[last].startTime;
        }

        if (seconds >= time)
        {
            while (index < last && s[index + 1].startTime <= seconds)
                ++index;
        }
        else
        {
            while (index > 0 && s[index].startTime > seconds)
                --index;
        }

        time = seconds;
        return time;
    }

    double TempoSections::Cursor::seekBeats (double beats) noexcept
    {
        return seek (sections->beatsToTime (beats));
    }

    void TempoSections::Cursor::seekIfIndexIsStale() noexcept
    {
        if (index >= sections->sections.size())
            seek (time);
    }

    double TempoSections::Cursor::advance (double beats) noexcept
    {
        auto& s = sections->sections;

        if (s.empty())
            return time;

        seekIfIndexIsStale();

        const auto last = s.size() - 1;
        auto remaining = beats;
        auto delta = remaining * s[index].secondsPerBeat;

        if (remaining > 0.0)
        {
            while (index < last && s[index + 1].startTime <= time + delta)
            {
                remaining -= (s[index + 1].startTime - time) * s[index].beatsPerSecond;
                time = s[index + 1].startTime;
                ++index;
                delta = remaining * s[index].secondsPerBeat;
            }
        }
        else
        {
            while (index > 0 && time + delta < s[index].startTime)
            {
                remaining += (time - s[index].startTime) * s[index].beatsPerSecond;
                time = s[index].startTime;
                --index;
                delta = remaining * s[index].secondsPerBeat;
            }
        }

        time += delta;
        return time;
    }

    double TempoSections::Cursor::addBars (int bars) noexcept
    {
        auto& s = sections->sections;

        if (s.empty())
            return time;

        seekIfIndexIsStale();

        for (int i = 0; i < bars; ++i)
            advance (s[index].numerator);

        for (int i = 0; i > bars; --i)
            advance (-s[index].numerator);

        return time;
    }

    double TempoSections::Cursor::getQuarterNotes() const noexcept
    {
        auto& s = sections->sections;

        if (s.empty())
            return 0.0;

        return s[std::min (index, s.size() - 1)].quarterNotesAt (time);
    }
} // namespace ostrel::engine
