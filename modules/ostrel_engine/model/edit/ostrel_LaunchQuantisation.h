#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;
    class TempoSequence;

    /** The lengths a launched clip or scene waits for: a number of bars, or a note value (plain,
        triplet or dotted) counted as a fraction of a bar, whatever the time signature.
    */
    enum class LaunchQType : int
    {
        none = 0,
        eightBars,
        fourBars,
        twoBars,
        bar,
        halfT,
        half,
        halfD,
        quarterT,
        quarter,
        quarterD,
        eighthT,
        eighth,
        eighthD,
        sixteenthT,
        sixteenth,
        sixteenthD,
        thirtySecondT,
        thirtySecond,
        thirtySecondD,
        sixtyFourthT,
        sixtyFourth,
        sixtyFourthD
    };

    /** The 23 names, "None", "8 Bars" ... "1/64 D", in value order, untranslated. */
    juce::StringArray getLaunchQTypeNames();

    /** The length in bars; 1 for any number outside the 23 values. */
    double launchQTypeToBars (LaunchQType);

    /** The value whose length is the number, equal up to rounding; the fallback when none is. */
    LaunchQType launchQTypeFromBars (double bars, LaunchQType fallback);

    /** The first launch point at or after the position. Note values step within the bar the
        position lies in (a result at the bar's end is the next bar's first beat); bar lengths
        count from bar 0. */
    core::BeatPosition getNextLaunchPosition (LaunchQType, TempoSequence&, core::BeatPosition);

    //==============================================================================
    /** The edit's choice of launch quantisation: the root's "launchQuantisation", stored as the
        length in bars, `bar` when it is missing or matches no value. Message thread only. */
    class LaunchQuantisation
    {
    public:
        explicit LaunchQuantisation (Edit&);

        Edit& edit;
        juce::CachedValue<LaunchQType> type;

    private:
        JUCE_DECLARE_NON_COPYABLE (LaunchQuantisation)
    };
} // namespace ostrel::engine

namespace juce
{
    /** Stored as the length in bars; a number that matches no value, or a text that is no
        number, reads as a bar. */
    template <>
    struct VariantConverter<ostrel::engine::LaunchQType>
    {
        static ostrel::engine::LaunchQType fromVar (const var& v)
        {
            if (v.isString())
            {
                const auto text = v.toString().trim();

                if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                    return ostrel::engine::LaunchQType::bar;
            }

            return ostrel::engine::launchQTypeFromBars (static_cast<double> (v), ostrel::engine::LaunchQType::bar);
        }

        static var toVar (ostrel::engine::LaunchQType t) { return ostrel::engine::launchQTypeToBars (t); }
    };
} // namespace juce
