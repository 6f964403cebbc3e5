#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>

namespace ostrel::engine
{
    class TempoSequence;
    class Track;

    /** One time-signature change of an edit's tempo sequence: the view of a "TIMESIG" element.

        From startBeat on, a bar has `numerator` beats and a beat is a 1/`denominator` note;
        `triplets` puts the snap grid of that stretch on triplets. Any change of its element
        (an attribute, a child, its parent) marks the setting as changed.
    */
    class TimeSigSetting : public TrackItem
        , private juce::ValueTree::Listener
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<TimeSigSetting>;

        TimeSigSetting (TempoSequence&, const juce::ValueTree&);
        ~TimeSigSetting() override;

        /** The signature text, such as 3/4. */
        juce::String getName() const override;

        /** The numerator, "/" and the denominator, with no spaces. */
        juce::String getSignatureText() const;

        /** Takes the numerator from the text before the first "/" and the denominator from the
            text after the last one (leading integers, 0 when there are no digits), undoably.
            A text without "/" changes nothing. */
        void setSignatureText (const juce::String&);

        /** The edit's tempo track, which shows the time signatures. */
        Track* getTrack() const override;

        /** From this setting's start time to the next one's, or one second long for the last;
            completes a pending rebuild of the tempo sequence first. */
        ClipPosition getPosition() const override;

        juce::String getSelectableDescription() override;

        juce::ValueTree state;
        TempoSequence& ownerSequence;

        juce::CachedValue<core::BeatPosition> startBeat;
        juce::CachedValue<int> numerator;
        juce::CachedValue<int> denominator;
        juce::CachedValue<bool> triplets;

        /** The time of startBeat, as the last rebuild of the section table left it. */
        core::TimePosition startTime;

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
        void valueTreeParentChanged (juce::ValueTree&) override;

        JUCE_DECLARE_NON_COPYABLE (TimeSigSetting)
    };
} // namespace ostrel::engine
