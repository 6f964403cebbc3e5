#include "ostrel_TimecodeSnapGrid.h"

#include <cmath>
#include <limits>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDisplayFormat.h>

namespace ostrel::engine
{
    namespace
    {
        struct Step
        {
            double length;
            const char* name;
        };

        /** Clock steps in seconds. */
        constexpr Step clockSteps[] = {
            { 0.001, "1 millisec" },
            { 0.01, "10 millisecs" },
            { 0.1, "100 millisecs" },
            { 0.5, "1/2 second" },
            { 1.0, "second" },
            { 2.0, "2 seconds" },
            { 5.0, "5 seconds" },
            { 10.0, "10 seconds" },
            { 30.0, "30 seconds" },
            { 60.0, "minute" },
            { 300.0, "5 minutes" },
            { 900.0, "15 minutes" },
            { 1800.0, "30 minutes" },
            { 3600.0, "hour" },
        };

        /** Fractions of a beat, levels 0 to 8. */
        constexpr Step beatSteps[] = {
            { 1.0 / 960.0, "1 tick" },
            { 2.0 / 960.0, "2 ticks" },
            { 5.0 / 960.0, "5 ticks" },
            { 1.0 / 64.0, "1/64 beat" },
            { 1.0 / 32.0, "1/32 beat" },
            { 1.0 / 16.0, "1/16 beat" },
            { 1.0 / 8.0, "1/8 beat" },
            { 1.0 / 4.0, "1/4 beat" },
            { 1.0 / 2.0, "1/2 beat" },
        };

        constexpr Step tripletBeatSteps[] = {
            { 1.0 / 960.0, "1 tick" },
            { 2.0 / 960.0, "2 ticks" },
            { 5.0 / 960.0, "5 ticks" },
            { 1.0 / 48.0, "1/48 beat" },
            { 1.0 / 24.0, "1/24 beat" },
            { 1.0 / 12.0, "1/12 beat" },
            { 1.0 / 9.0, "1/9 beat" },
            { 1.0 / 6.0, "1/6 beat" },
            { 1.0 / 3.0, "1/3 beat" },
        };

        /** Bars per step of levels 10 to 19. */
        constexpr int barCounts[] = { 1, 2, 4, 8, 16, 64, 128, 256, 1024, 4096 };

        constexpr int lastBeatFractionLevel = 8, beatLevel = 9, barLevel = 10;

        /** Moves times just past the edge of a tick (as the time display does). */
        constexpr double nudge = 1.0 / 1920000.0;

        const Step& beatStep (int level, bool triplets)
        {
            const auto index = juce::jlimit (0, lastBeatFractionLevel, level);
            return triplets ? tripletBeatSteps[index] : beatSteps[index];
        }

        int barCount (int level)
        {
            return barCounts[juce::jlimit (barLevel, 19, level) - barLevel];
        }

        const Step& clockStep (int index)
        {
            return clockSteps[juce::jlimit (0, 13, index)];
        }

        bool isBarsBeats (int type) { return type == 1; }
        bool isFrames (int type) { return type >= 2 && type <= 4; }
        int framesPerSecond (int type) { return TimecodeDisplayFormat { type }.getFramesPerSecond(); }

        const TempoSections& currentTable (TempoSequence& sequence)
        {
            sequence.flushPendingUpdates();
            return sequence.getTempoSections();
        }
    } // namespace

    //==============================================================================
    int TimecodeSnapGrid::getMaxLevel (int t) noexcept
    {
        if (isBarsBeats (t))
            return 18;

        return isFrames (t) ? 14 : 12;
    }

    TimecodeSnapGrid TimecodeSnapGrid::withLevel (int newLevel) const noexcept
    {
        return { type, juce::jlimit (0, getMaxLevel (type), newLevel) };
    }

    juce::String TimecodeSnapGrid::getDescription (const TempoSetting& tempo, bool isTripletOverride) const
    {
        if (isBarsBeats (type))
        {
            if (level <= lastBeatFractionLevel)
                return beatStep (level, isTripletOverride || tempo.getTimeSigHere().triplets.get()).name;

            if (level == beatLevel)
                return TRANS ("Beat");

            if (level == barLevel)
                return "Bar";

            return TRANS ("33 bars").replace ("33", juce::String (barCount (level)));
        }

        if (isFrames (type))
        {
            if (level <= 0)
                return TRANS ("1/100 frame");

            if (level == 1)
                return "Frame";

            return clockStep (level + 2).name;
        }

        return clockStep (level).name;
    }

    double TimecodeSnapGrid::getIntervalSeconds (const TempoSetting& tempo, bool isTripletOverride) const
    {
        if (! isBarsBeats (type))
            return getFixedIntervalSeconds();

        // Tempos and signatures from files may be out of range: use the values the section table uses.
        auto& timeSig = tempo.getTimeSigHere();
        const auto bpm = TempoSections::limitBpm (tempo.bpm.get());
        const auto beatLength = 240.0 / (TempoSections::limitTimeSigValue (timeSig.denominator.get()) * bpm);

        if (level <= lastBeatFractionLevel)
            return beatLength * beatStep (level, isTripletOverride || timeSig.triplets.get()).length;

        if (level == beatLevel)
            return beatLength;

        return TempoSections::limitTimeSigValue (timeSig.numerator.get()) * beatLength * barCount (level);
    }

    double TimecodeSnapGrid::getFixedIntervalSeconds() const noexcept
    {
        if (isBarsBeats (type))
            return 0.0;

        if (isFrames (type))
        {
            const auto fps = framesPerSecond (type);

            if (level <= 0)
                return 1.0 / (100.0 * fps);

            if (level == 1)
                return 1.0 / fps;

            return clockStep (level + 2).length;
        }

        return clockStep (level).length;
    }

    core::TimePosition TimecodeSnapGrid::roundTime (core::TimePosition t, TempoSequence& sequence, double adjustment, bool triplets) const
    {
        if (! isBarsBeats (type))
        {
            const auto step = getFixedIntervalSeconds();
            return core::TimePosition::fromSeconds (std::floor (t.inSeconds() / step + adjustment) * step);
        }

        auto& table = currentTable (sequence);
        const auto position = table.timeToBarsBeats (t.inSeconds());
        BarBeatPosition rounded { position.bars, position.beats, 0 };

        if (level <= lastBeatFractionLevel)
        {
            const auto step = beatStep (level, triplets).length;
            rounded.beats = std::floor (position.beats / step + adjustment) * step;
        }
        else if (level == beatLevel)
        {
            rounded.beats = std::floor (position.beats + adjustment);
        }
        else
        {
            const auto bars = barCount (level);
            const auto numerator = TempoSections::limitTimeSigValue (sequence.getTempoAt (t).getTimeSigHere().numerator.get());
            const auto roundedBars = bars * std::floor ((position.beats / numerator + position.bars) / bars + adjustment);
            rounded.bars = (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), roundedBars);
            rounded.beats = 0.0;
        }

        return core::TimePosition::fromSeconds (table.barsBeatsToTime (rounded));
    }

    core::TimePosition TimecodeSnapGrid::roundTimeDown (core::TimePosition t, TempoSequence& sequence) const
    {
        return roundTime (t, sequence, 0.0, sequence.isTripletsAtTime (t));
    }

    juce::String TimecodeSnapGrid::getTimeLabel (core::TimePosition t, TempoSequence& sequence) const
    {
        const auto s = t.inSeconds();

        if (isBarsBeats (type))
        {
            if (s == 0.0)
                return "Bar 1";

            const auto position = currentTable (sequence).timeToBarsBeats (s + nudge);
            const auto wholeBeats = std::floor (position.beats);
            const auto bar = position.bars + 1;
            const auto beat = (int) wholeBeats + 1;

            if (level <= lastBeatFractionLevel)
                return juce::String::formatted ("%d|%d|%03d", bar, beat, (int) ((position.beats - wholeBeats) * 960.0));

            if (level == beatLevel)
                return juce::String::formatted ("%d|%d", bar, beat);

            return "Bar " + juce::String (bar);
        }

        if (s == 0.0)
            return "0";

        const auto fps = framesPerSecond (type);
        const auto finest = isFrames (type) ? 1 : 3;   // the last level that shows steps within a second
        const auto coarsest = isFrames (type) ? 6 : 8; // the last level shown as clock time

        if (level <= finest)
            return TimecodeDisplayFormat::formatSeconds (s, isFrames (type) ? fps : 1000);

        if (level <= coarsest)
            return TimecodeDisplayFormat::formatSeconds (s, 0);

        return juce::RelativeTime (s).getDescription ("0");
    }

    TimecodeSnapGrid TimecodeSnapGrid::getCoarsestMatchingLevel (core::TimePosition t, TempoSequence& sequence, bool triplets) const
    {
        const auto maxLevel = getMaxLevel (type);
        auto matching = maxLevel;

        for (int l = level; l <= maxLevel; ++l)
        {
            const auto rounded = withLevel (l).roundTime (t, sequence, 0.4999999999, triplets);

            if (std::abs ((rounded - t).inSeconds()) > 0.000001)
            {
                matching = l - 1;
                break;
            }
        }

        return withLevel (matching);
    }

    TimecodeSnapGrid TimecodeSnapGrid::getSnapTypeForZoom (const TempoSetting& tempo, double secondsPerPixel, bool triplets) const
    {
        if (isFrames (type) && (1.0 / framesPerSecond (type)) / secondsPerPixel > 2.0)
            return withLevel (1);

        const auto maxLevel = getMaxLevel (type);

        for (int l = 0; l <= maxLevel; ++l)
            if (withLevel (l).getIntervalSeconds (tempo, triplets) / secondsPerPixel > 12.0)
                return withLevel (l);

        return withLevel (maxLevel);
    }

    //==============================================================================
    TimecodeSnapGrid::LineIterator::LineIterator (TempoSequence& s, TimecodeSnapGrid g, core::TimePosition start, bool triplets)
        : sequence (s)
        , grid (g)
        , currentLineGrid (g)
        , time (start)
        , tripletOverride (triplets)
    {
    }

    core::TimePosition TimecodeSnapGrid::LineIterator::next()
    {
        const auto triplets = tripletOverride || sequence.isTripletsAtTime (time);
        auto candidate = grid.roundTime (time + core::TimeDuration::fromSeconds (0.00001), sequence, 0.9999999999, triplets);

        if (! (candidate.inSeconds() > 0.0))
            candidate = {};

        if (! (candidate > time))
            candidate = time + core::TimeDuration::fromSeconds (grid.getIntervalSeconds (*sequence.getTempo (0), triplets));

        time = candidate;
        currentLineGrid = grid.getCoarsestMatchingLevel (candidate, sequence, triplets);
        return time;
    }
} // namespace ostrel::engine
