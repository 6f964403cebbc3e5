#include "ostrel_LaunchQuantisation.h"

#include <array>
#include <cmath>
#include <ostrel_core/maths/ostrel_ApproximatelyEqual.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        struct LaunchQTypeInfo
        {
            const char* name;
            double bars;
        };

        // A triplet is two thirds of the plain length, a dotted value one and a half times it.
        constexpr std::array<LaunchQTypeInfo, 23> launchQTypes { {
            { "None", 0.0 },
            { "8 Bars", 8.0 },
            { "4 Bars", 4.0 },
            { "2 Bars", 2.0 },
            { "1 Bar", 1.0 },
            { "1/2 T", 1.0 / 3.0 },
            { "1/2", 0.5 },
            { "1/2 D", 0.75 },
            { "1/4 T", 1.0 / 6.0 },
            { "1/4", 0.25 },
            { "1/4 D", 0.375 },
            { "1/8 T", 1.0 / 12.0 },
            { "1/8", 0.125 },
            { "1/8 D", 0.1875 },
            { "1/16 T", 1.0 / 24.0 },
            { "1/16", 0.0625 },
            { "1/16 D", 0.09375 },
            { "1/32 T", 1.0 / 48.0 },
            { "1/32", 0.03125 },
            { "1/32 D", 0.046875 },
            { "1/64 T", 1.0 / 96.0 },
            { "1/64", 0.015625 },
            { "1/64 D", 0.0234375 },
        } };

        const juce::Identifier launchQuantisationID ("launchQuantisation");

        /** Leaves a position on a grid point, or less than 1e-10 of a step past it, on that point. */
        constexpr double roundUpAdjustment = 0.9999999999;
    } // namespace

    juce::StringArray getLaunchQTypeNames()
    {
        juce::StringArray names;

        for (auto& info : launchQTypes)
            names.add (info.name);

        return names;
    }

    double launchQTypeToBars (LaunchQType type)
    {
        const auto index = static_cast<int> (type);

        if (index < 0 || index >= static_cast<int> (launchQTypes.size()))
            return 1.0;

        return launchQTypes[static_cast<size_t> (index)].bars;
    }

    LaunchQType launchQTypeFromBars (double bars, LaunchQType fallback)
    {
        for (size_t i = 0; i < launchQTypes.size(); ++i)
            if (core::approximatelyEqual (launchQTypes[i].bars, bars))
                return static_cast<LaunchQType> (i);

        return fallback;
    }

    core::BeatPosition getNextLaunchPosition (LaunchQType type, TempoSequence& tempo, core::BeatPosition position)
    {
        if (type == LaunchQType::none)
            return position;

        const auto lengthInBars = launchQTypeToBars (type);
        const auto time = tempo.toTime (position); // completes a pending rebuild of the table
        auto barsBeats = tempo.getTempoSections().timeToBarsBeats (time.inSeconds());
        const auto numerator = static_cast<double> (barsBeats.numerator);

        if (numerator <= 0.0) // a sequence without a state has no bars
            return position;

        if (static_cast<int> (type) >= static_cast<int> (LaunchQType::halfT))
        {
            // A note value steps through the beats of the bar the position lies in.
            const auto step = numerator * lengthInBars;
            barsBeats.beats = std::floor (barsBeats.beats / step + roundUpAdjustment) * step;
        }
        else
        {
            // A length of bars counts from bar 0.
            const auto bars = barsBeats.beats / numerator + barsBeats.bars;
            barsBeats.bars = static_cast<int> (std::floor (bars / lengthInBars + roundUpAdjustment) * lengthInBars);
            barsBeats.beats = 0.0;
        }

        return tempo.toBeats (barsBeats);
    }

    //==============================================================================
    LaunchQuantisation::LaunchQuantisation (Edit& e)
        : edit (e)
    {
        type.referTo (edit.state, launchQuantisationID, &edit.getUndoManager(), LaunchQType::bar);
    }
} // namespace ostrel::engine
