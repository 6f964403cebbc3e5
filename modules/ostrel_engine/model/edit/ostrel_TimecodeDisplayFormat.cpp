#include "ostrel_TimecodeDisplayFormat.h"

#include <cmath>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDuration.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* formatNames[] = { "seconds", "beats", "fps24", "fps25", "fps30" };

        /** Moves times just past the edge of a tick, so that exact positions don't show as the
            tick before them. */
        constexpr double nudge = 1.0 / 1920000.0;

        /** The table after any pending rebuild. */
        const TempoSections& currentTable (TempoSequence& sequence)
        {
            sequence.flushPendingUpdates();
            return sequence.getTempoSections();
        }

        /** The whole seconds of a time shown as text: no time is shown beyond 10^15 seconds. */
        double limitForDisplay (double x)
        {
            return std::isfinite (x) ? std::min (std::abs (x), 1.0e15) : 0.0;
        }

        juce::String padded (juce::int64 value, int digits)
        {
            return juce::String (value).paddedLeft ('0', digits);
        }

        /** The nearest whole number, halves to the even one. */
        double roundHalfToEven (double x)
        {
            if (std::abs (x - std::trunc (x)) == 0.5)
                return 2.0 * std::round (x / 2.0);

            return std::round (x);
        }

        int positiveModulo (juce::int64 value, int divisor)
        {
            const auto m = value % divisor;
            return (int) (m < 0 ? m + divisor : m);
        }

        int firstNumeratorOf (const TempoSequence& sequence)
        {
            auto* first = sequence.getTimeSig (0);
            return first != nullptr ? first->numerator.get() : 4;
        }
    } // namespace

    juce::String TimecodeDisplayFormat::toString() const
    {
        if (type < 1 || type > 4)
            return formatNames[0];

        return formatNames[type];
    }

    TimecodeDisplayFormat TimecodeDisplayFormat::fromString (const juce::String& text)
    {
        for (int i = 1; i <= 4; ++i)
            if (text == formatNames[i])
                return { i };

        return { 0 };
    }

    int TimecodeDisplayFormat::getFramesPerSecond() const noexcept
    {
        switch (type)
        {
            case 2:
                return 24;
            case 3:
                return 25;
            case 4:
                return 30;
            default:
                return 0;
        }
    }

    //==============================================================================
    juce::String TimecodeDisplayFormat::formatSeconds (double seconds, int stepsPerSecond)
    {
        juce::String text (seconds < 0.0 ? "-" : "");

        const auto x = limitForDisplay (seconds);
        const auto whole = (juce::int64) x;
        const auto hours = whole / 3600, minutes = (whole / 60) % 60, secs = whole % 60;

        if (x >= 3600.0)
            text << padded (hours, 2) << ":" << padded (minutes, 2) << ":" << padded (secs, 2);
        else
            text << juce::String (minutes) << ":" << padded (secs, 2);

        if (stepsPerSecond > 0)
        {
            const auto step = positiveModulo ((juce::int64) roundHalfToEven (stepsPerSecond * x), stepsPerSecond);
            text << ":" << padded (step, juce::String (stepsPerSecond - 1).length());
        }

        return text;
    }

    juce::String TimecodeDisplayFormat::getString (TempoSequence& sequence, core::TimePosition t, bool isRelative) const
    {
        const auto s = t.inSeconds();

        if (! isBarsBeats())
            return formatSeconds (s, isFrames() ? getFramesPerSecond() : 1000);

        auto& table = currentTable (sequence);
        int bar, beat;
        double fraction;

        if (isRelative && s < 0.0)
        {
            // counted back from 0: the first beat before it is -0|1
            const auto position = table.timeToBarsBeats (s - nudge);
            const auto wholeBeats = std::floor (position.beats);
            bar = -1 - position.bars;
            beat = firstNumeratorOf (sequence) - (int) wholeBeats - 1;
            fraction = 1.0 - (position.beats - wholeBeats);
        }
        else
        {
            const auto position = table.timeToBarsBeats (s + nudge);
            const auto wholeBeats = std::floor (position.beats);
            bar = position.bars + 1;
            beat = (int) wholeBeats + 1;
            fraction = position.beats - wholeBeats;
        }

        return juce::String (s < 0.0 ? "-" : "") + juce::String::formatted ("%d|%d|%03d", bar, beat, (int) (fraction * 960.0));
    }

    void TimecodeDisplayFormat::getPartStrings (const TimecodeDuration& duration, TempoSequence& sequence, bool isDuration, juce::String parts[4]) const
    {
        for (int i = 0; i < 4; ++i)
            parts[i] = {};

        if (isBarsBeats())
        {
            juce::int64 bars = 0;
            double b = 0.0;
            bool negative = false;

            if (duration.beats)
            {
                b = duration.beats->inBeats() + nudge;

                if (duration.beatsPerBar > 0)
                {
                    bars = (juce::int64) (b / duration.beatsPerBar);
                    b -= (double) bars * duration.beatsPerBar;
                }
            }
            else if (duration.seconds)
            {
                negative = duration.seconds->inSeconds() < 0.0;
                const auto position = currentTable (sequence).timeToBarsBeats (std::abs (duration.seconds->inSeconds()) + nudge);
                bars = position.bars;
                b = position.beats;
            }

            const auto wholeBeats = std::floor (b);
            const auto firstCount = isDuration ? 0 : 1;

            parts[0] = padded ((juce::int64) ((b - wholeBeats) * 960.0), 3);
            parts[1] = juce::String ((juce::int64) wholeBeats + firstCount);
            parts[2] = juce::String (negative ? "-" : "") + juce::String (bars + firstCount);
            return;
        }

        if (! duration.seconds)
            return;

        const auto seconds = duration.seconds->inSeconds();
        const auto x = limitForDisplay (seconds) + nudge;
        const auto whole = (juce::int64) x;

        if (isFrames())
        {
            const auto fps = getFramesPerSecond();
            parts[0] = padded (positiveModulo ((juce::int64) (x * fps), fps), 2);
        }
        else
        {
            parts[0] = padded (positiveModulo ((juce::int64) (x * 1000.0), 1000), 3);
        }

        parts[1] = padded (whole % 60, 2);
        parts[2] = padded ((whole / 60) % 60, 2);
        parts[3] = juce::String (seconds < 0.0 ? "-" : "") + padded (whole / 3600, 2);
    }

    TimecodeDuration TimecodeDisplayFormat::withPartValue (const TimecodeDuration& duration, TempoSequence& sequence, int part, int value, bool isDuration) const
    {
        if (isBarsBeats() && duration.beats)
        {
            const auto beatsPerBar = duration.beatsPerBar;
            const auto total = duration.beats->inBeats();
            auto bars = beatsPerBar > 0 ? std::trunc (total / beatsPerBar) : 0.0;
            const auto withinBar = total - bars * beatsPerBar;
            auto wholeBeat = std::floor (withinBar);
            auto fraction = withinBar - wholeBeat;

            if (part == 2)
                bars = value;
            else if (part == 1)
                wholeBeat = value;
            else if (part == 0)
                fraction = value / 960.0;

            return TimecodeDuration::fromBeats (core::BeatDuration::fromBeats (beatsPerBar * bars + wholeBeat + fraction), beatsPerBar);
        }

        const auto seconds = duration.seconds ? duration.seconds->inSeconds() : 0.0;
        const auto negative = seconds < 0.0;

        if (isBarsBeats())
        {
            auto& table = currentTable (sequence);
            TempoSections::Cursor cursor (table);
            cursor.seek (std::abs (seconds));

            const auto position = table.timeToBarsBeats (cursor.time);
            const auto wholeBeats = std::floor (position.beats);
            const auto v = isDuration ? value : value - 1;

            if (part == 0)
                cursor.advance (value / 960.0 - (position.beats - wholeBeats));
            else if (part == 1)
                cursor.advance (v - wholeBeats);
            else if (part == 2)
                cursor.addBars (v - position.bars);

            return TimecodeDuration::fromSeconds (core::TimeDuration::fromSeconds (negative ? -cursor.time : cursor.time));
        }

        const auto x = limitForDisplay (seconds);
        const auto whole = (juce::int64) x;
        auto hours = (double) (whole / 3600), minutes = (double) ((whole / 60) % 60), secs = (double) (whole % 60);
        auto fraction = x - (double) whole;
        const auto steps = isFrames() ? getFramesPerSecond() : 1000;

        if (part == 0)
            fraction = positiveModulo ((juce::int64) steps * 1000 + value, steps) / (double) steps;
        else if (part == 1)
            secs = positiveModulo ((juce::int64) value + 3600, 60);
        else if (part == 2)
            minutes = positiveModulo ((juce::int64) value + 3600, 60);
        else if (part == 3)
            hours = value > 0 ? value : 0;

        const auto result = minutes * 60.0 + hours * 3600.0 + secs + fraction;
        return TimecodeDuration::fromSeconds (core::TimeDuration::fromSeconds (negative ? -result : result));
    }
} // namespace ostrel::engine
