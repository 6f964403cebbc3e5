#include "ostrel_TempoSections.h"

#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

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

        /** Whole numbers of far-away positions stay within an int. */
        int toInt (double value) noexcept
        {
            return toBarNumber (value);
        }

        //==============================================================================
        /** A running hash over the values a table is built from. */
        struct ChangeHasher
        {
            uint64_t hash = 0;

            template <typename ValueType>
            void add (ValueType value) noexcept
            {
                unsigned char bytes[sizeof (ValueType)];

                if constexpr (std::is_same_v<ValueType, bool>)
                {
                    bytes[0] = value ? 1 : 0;
                }
                else
                {
                    if constexpr (std::is_floating_point_v<ValueType>)
                        if (value == 0)
                            value = 0; // -0 counts as 0

                    std::memcpy (bytes, &value, sizeof (ValueType));

                    if constexpr (std::endian::native == std::endian::big)
                        std::reverse (std::begin (bytes), std::end (bytes));
                }

                uint64_t fnv = 0xcbf29ce484222325ull;

                for (auto b : bytes)
                {
                    fnv ^= b;
                    fnv *= 0x100000001b3ull;
                }

                hash ^= fnv + 0x9e3779b9ull + hash * 65537ull + hash / 3ull;
            }
        };
    } // namespace

    //==============================================================================
    double TempoSections::limitBpm (double bpm) noexcept
    {
        if (! (bpm >= 20.0))
            return 20.0;

        return bpm > 300.0 ? 300.0 : bpm;
    }

    int TempoSections::limitTimeSigValue (int value) noexcept
    {
        return value < 1 ? 1 : value;
    }

    double TempoSections::tempoOnCurve (double x, const TempoChange& from, const TempoChange& to) noexcept
    {
        const auto x1 = from.startBeat, y1 = from.bpm, x3 = to.startBeat, y3 = to.bpm;
        const auto c = (double) from.curve;

        const auto cx = x1 + (x3 - x1) * (1.0 + c) / 2.0;
        const auto cy = y1 + (y3 - y1) * (1.0 - c) / 2.0;

        if (c >= -0.5 && c <= 0.5)
            return quadraticBezierYAtX (x, x1, y1, cx, cy, x3, y3);

        // Steeper shapes hold one end for part of the span: a curve of 1 holds the first tempo
        // up to the next change, a curve of -1 jumps to the next tempo at once.
        const auto k = (std::abs (c) - 0.5) * 2.0;
        const auto xOffset = (x3 - x1) * k;
        const auto yOffset = std::abs (y3 - y1) * k;
        auto x1b = x1, y1b = y1, x3b = x3, y3b = y3;

        if (c > 0.0)
        {
            x1b = x1 + xOffset;
            y3b = y3 > y1 ? y3 - yOffset : y3 + yOffset;
        }
        else
        {
            y1b = y3 > y1 ? y1 + yOffset : y1 - yOffset;
            x3b = x3 - xOffset;
        }

        y1b = (double) (float) y1b;
        y3b = (double) (float) y3b;

        if (x1 <= x && x <= x1b)
            return y1b;

        if (x3b <= x && x <= x3)
            return y3b;

        return quadraticBezierYAtX (x, x1b, y1b, cx, cy, x3b, y3b);
    }

    TempoSections TempoSections::build (std::vector<TempoChange> tempos, std::vector<TimeSigChange> timeSigs,
                                        std::vector<KeyChange> keys, bool beatLengthDependsOnTimeSignature)
    {
        if (tempos.empty())
            tempos.push_back ({});

        if (timeSigs.empty())
            timeSigs.push_back ({});

        if (keys.empty())
            keys.push_back ({});

        // Stored values may be anything: the table only ever sees ones it can divide by.
        for (auto& t : tempos)
            t.bpm = limitBpm (t.bpm);

        for (auto& t : timeSigs)
        {
            t.numerator = limitTimeSigValue (t.numerator);
            t.denominator = limitTimeSigValue (t.denominator);
        }

        TempoSections table;

        {
            ChangeHasher hasher;

            for (auto& t : tempos)
            {
                hasher.add (t.startBeat);
                hasher.add (t.bpm);
                hasher.add (t.curve);
            }

            for (auto& t : timeSigs)
            {
                hasher.add (t.startBeat);
                hasher.add (t.numerator);
                hasher.add (t.denominator);
                hasher.add (t.triplets);
            }

            for (auto& k : keys)
            {
                hasher.add (k.startBeat);
                hasher.add (k.pitch);
                hasher.add (k.scale);
            }

            table.hash = hasher.hash;
        }

        std::vector<double> changePositions;
        changePositions.reserve (tempos.size() + timeSigs.size() + keys.size());

        for (auto& t : tempos)
            changePositions.push_back (t.startBeat);

        for (auto& t : timeSigs)
            changePositions.push_back (t.startBeat);

        for (auto& k : keys)
            changePositions.push_back (k.startBeat);

        std::sort (changePositions.begin(), changePositions.end());
        changePositions.erase (std::unique (changePositions.begin(), changePositions.end()), changePositions.end());

        size_t currentTempo = 0, nextTempo = 1;
        size_t currentTimeSig = 0, nextTimeSig = 1;
        size_t currentKey = 0, nextKey = 1;
        double time = 0.0, beat = 0.0, quarterNotes = 0.0;

        auto& sections = table.sections;

        auto addSection = [&]
        {
            auto& tempo = tempos[currentTempo];
            auto& timeSig = timeSigs[currentTimeSig];
            auto& key = keys[currentKey];

            Section s;
            s.bpm = nextTempo < tempos.size() ? tempoOnCurve (beat, tempo, tempos[nextTempo]) : tempo.bpm;
            s.secondsPerBeat = beatLengthDependsOnTimeSignature ? 240.0 / (timeSig.denominator * s.bpm)
                                                                : 60.0 / s.bpm;
            s.beatsPerSecond = 1.0 / s.secondsPerBeat;
            s.startTime = time;
            s.startBeat = beat;
            s.quarterNotesAtStart = quarterNotes;
            s.numerator = timeSig.numerator;
            s.denominator = timeSig.denominator;
            s.triplets = timeSig.triplets;
            s.keyPitch = key.pitch;
            s.keyScale = key.scale;

            if (sections.empty())
            {
                s.firstBarNumber = 0;
                s.beatsToFirstBar = 0.0;
                s.firstBarTime = 0.0;
                s.previousNumerator = s.numerator;
            }
            else
            {
                // Bar lines go on along the grid of the sections before, up to the first bar
                // line at or after this one's start.
                auto& p = sections.back();
                const auto barsToGo = toInt (std::ceil ((time - p.firstBarTime) * p.beatsPerSecond / p.numerator - 0.00001));
                s.firstBarNumber = toBarNumber ((double) p.firstBarNumber + barsToGo);

                const auto barLineBeat = std::round (p.startBeat + p.beatsToFirstBar) + (double) barsToGo * p.numerator;
                s.beatsToFirstBar = barLineBeat - beat;
                s.firstBarTime = time + s.beatsToFirstBar * s.secondsPerBeat;
                s.previousNumerator = s.numerator;

                for (auto i = sections.size(); i > 0; --i)
                {
                    if (sections[i - 1].firstBarNumber < s.firstBarNumber)
                    {
                        s.previousNumerator = sections[i - 1].numerator;
                        break;
                    }
                }
            }

            sections.push_back (s);
        };

        for (size_t i = 0; i < changePositions.size(); ++i)
        {
            const auto position = changePositions[i];

            // of several tempos on one beat, the last in the list counts
            while (nextTempo < tempos.size() && tempos[nextTempo].startBeat == position)
                currentTempo = nextTempo++;

            if (nextTimeSig < timeSigs.size() && timeSigs[nextTimeSig].startBeat == position)
                currentTimeSig = nextTimeSig++;

            if (nextKey < keys.size() && keys[nextKey].startBeat == position)
                currentKey = nextKey++;

            const auto curve = tempos[currentTempo].curve;
            int numPieces = 1;

            if (nextTempo < tempos.size() && curve != -1.0f && curve != 1.0f)
                numPieces = std::clamp (toInt ((tempos[nextTempo].startBeat - position) * 4.0), 1, 100);

            const auto spanLength = i + 1 < changePositions.size() ? changePositions[i + 1] - position : 1000000.0;
            const auto pieceLength = spanLength / numPieces;

            for (int piece = 0; piece < numPieces; ++piece)
            {
                addSection();

                auto& s = sections.back();
                time += pieceLength * s.secondsPerBeat;
                beat += pieceLength;
                quarterNotes += pieceLength * 4.0 / s.denominator;
            }
        }

        return table;
    }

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
