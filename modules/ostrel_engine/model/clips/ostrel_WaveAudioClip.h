#pragma once

#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>

namespace ostrel::engine
{
    /** A clip that plays part of an audio file; its element is an "AUDIOCLIP". */
    class WaveAudioClip : public AudioClipBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<WaveAudioClip>;

        WaveAudioClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~WaveAudioClip() override;

        /** Opaque blue. */
        juce::Colour getDefaultColour() const override;
        juce::String getSelectableDescription() override;

        /** True when the clip's "TAKES" child has a child. */
        bool hasAnyTakes() const;

    private:
        JUCE_DECLARE_NON_COPYABLE (WaveAudioClip)
    };
} // namespace ostrel::engine
