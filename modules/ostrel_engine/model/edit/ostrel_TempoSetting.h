#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/utilities/ostrel_CurveEditorPoint.h>

namespace ostrel::engine
{
    class TempoSequence;
    class TimeSigSetting;

    /** One tempo change of an edit's tempo sequence: the view of a "TEMPO" element.

        The tempo applies from startBeat and moves to the next change along the curve that
        `curve` chooses: -1 jumps to the next tempo at once, 0 ramps in a straight line, 1 holds
        this tempo until the next change.
    */
    class TempoSetting : public juce::ReferenceCountedObject
        , public CurveEditorPoint
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<TempoSetting>;

        TempoSetting (TempoSequence&, const juce::ValueTree&);
        ~TempoSetting() override;

        /** A new "TEMPO" element holding the three values as they are given. */
        static juce::ValueTree create (core::BeatPosition startBeat, double bpm, float curve);

        /** Sets the three values, bpm limited to 20..300 and curve to -1..1, through the edit's
            undo manager. Does nothing when nothing would change. With remapEditPositions, clips,
            automation, the loop range and the play position keep their beats. */
        void set (core::BeatPosition startBeat, double bpm, float curve, bool remapEditPositions);

        /** The time signature in effect at this tempo's start beat. */
        TimeSigSetting& getTimeSigHere() const;

        juce::String getSelectableDescription() override;

        TempoSequence& ownerSequence;
        juce::ValueTree state;

        juce::CachedValue<core::BeatPosition> startBeat;
        juce::CachedValue<double> bpm;
        juce::CachedValue<float> curve;

        /** The time of startBeat, as the last rebuild of the section table left it. */
        core::TimePosition startTime;

    private:
        JUCE_DECLARE_NON_COPYABLE (TempoSetting)
    };
} // namespace ostrel::engine
