#pragma once

#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>

namespace ostrel::engine
{
    class WaveCompManager;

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

        bool hasTakes() const override { return hasAnyTakes(); }

        /** The last take whose "source" is the clip's "source"; -1 when none is. */
        int getCurrentTake() const override;

        /** With comps, the number of takes; without, the recorded takes before the first comp. */
        int getNumTakes (bool includeComps) override;

        /** The project item named by the "source" of each take that has one. */
        juce::Array<ProjectItemID> getTakes() const override;

        /** The clip's comp manager, made (and initialised) on first use. */
        WaveCompManager& getCompManager();

    private:
        juce::ReferenceCountedObjectPtr<WaveCompManager> compManager;

        JUCE_DECLARE_NON_COPYABLE (WaveAudioClip)
    };
} // namespace ostrel::engine
