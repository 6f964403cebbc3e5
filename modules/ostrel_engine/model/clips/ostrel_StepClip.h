#pragma once

#include <memory>
#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    class ClipLevel;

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

        /** The "mute" of the clip's level settings. */
        bool isMuted() const override;
        void setMuted (bool) override;

        /** A step clip loops only while it sits in a clip-launcher slot. */
        bool canLoop() const override;
        bool isLooping() const override;
        bool loopsInBeats() const override { return true; }

        /** The stored loop range while the clip can loop, else 0. */
        core::BeatPosition getLoopStartBeats() const override;
        core::BeatDuration getLoopLengthBeats() const override;

        /** Launch quantisation: the clip's own ("useClipLaunchQuantisation", undoable) or the edit's. */
        void setUsesGlobalLaunchQuantisation (bool);
        bool usesGlobalLaunchQuantisation() const;

        /** Opaque pure green, as a MIDI clip. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

        /** Gain ("volDb") and mute, shared with the playback graph. */
        const std::shared_ptr<ClipLevel> level;

        juce::CachedValue<core::BeatPosition> loopStartBeats;
        juce::CachedValue<core::BeatDuration> loopLengthBeats;

    private:
        JUCE_DECLARE_NON_COPYABLE (StepClip)
    };
} // namespace ostrel::engine
