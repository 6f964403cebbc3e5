#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** A clip of MIDI notes, controllers and sysex; its element is a "MIDICLIP". MIDI clips sit
        only on audio tracks. */
    class MidiClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MidiClip>;

        MidiClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~MidiClip() override;

        bool isMidi() const override { return true; }
        bool canBeAddedTo (ClipOwner&) override;

        bool isMuted() const override { return mute.get(); }
        void setMuted (bool) override;

        core::BeatPosition getLoopStartBeats() const override { return loopStartBeats.get(); }
        core::BeatDuration getLoopLengthBeats() const override { return loopLengthBeats.get(); }

        /** Opaque pure green. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

        juce::CachedValue<bool> mute;
        juce::CachedValue<core::BeatPosition> loopStartBeats;
        juce::CachedValue<core::BeatDuration> loopLengthBeats;

    private:
        JUCE_DECLARE_NON_COPYABLE (MidiClip)
    };
} // namespace ostrel::engine
