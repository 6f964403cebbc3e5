#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** The drum-machine clip: its element is a "STEPCLIP", whose content is a grid of channels
        and patterns rather than a list of MIDI events. Step clips sit only on audio tracks.
    */
    class StepClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<StepClip>;

        StepClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~StepClip() override;

        bool isMidi() const override { return false; }
        bool canBeAddedTo (ClipOwner&) override;

        bool isMuted() const override { return mute.get(); }
        void setMuted (bool) override;

        /** Opaque pure green, as a MIDI clip. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

        juce::CachedValue<bool> mute;

    private:
        JUCE_DECLARE_NON_COPYABLE (StepClip)
    };
} // namespace ostrel::engine
