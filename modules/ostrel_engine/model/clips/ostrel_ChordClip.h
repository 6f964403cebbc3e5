#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** A stretch of the chord progression on the edit's chord track; its element is a "CHORDCLIP". */
    class ChordClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ChordClip>;

        ChordClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~ChordClip() override;

        bool isMidi() const override { return false; }
        bool isMuted() const override { return false; }

        /** Only the chord track takes these clips. */
        bool canBeAddedTo (ClipOwner&) override;

        /** Opaque, hue 1/9. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (ChordClip)
    };
} // namespace ostrel::engine
