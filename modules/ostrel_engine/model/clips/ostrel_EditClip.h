#pragma once

#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>

namespace ostrel::engine
{
    /** An audio clip that plays another edit of the project, rendered to a file; its element is
        an "EDITCLIP" whose "source" names the referenced edit's project item. The clip works
        from the snapshot of that edit, never from the edit itself. */
    class EditClip : public AudioClipBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<EditClip>;

        EditClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~EditClip() override;

        /** Looks the referenced edit's snapshot up again from "source". */
        void sourceReferenceChanged() override;

        /** The length of the referenced edit as its snapshot records it; 0 without a snapshot. */
        double getSourceLength() const override;

        /** The hash of the content last rendered. */
        std::int64_t getHash() const noexcept { return lastHash; }

        /** A copy of the description of the audio the clip plays. */
        AudioFileInfo getWaveInfo() const override { return waveInfo; }

        /** The snapshot of the referenced edit, or null. */
        EditSnapshot::Ptr getEditSnapshot() const { return snapshot; }

        /** Opaque pure red, as every audio clip. */
        juce::Colour getDefaultColour() const override;
        juce::String getSelectableDescription() override;

    private:
        EditSnapshot::Ptr snapshot;
        AudioFileInfo waveInfo;
        std::int64_t lastHash = 0;

        void updateSnapshot();

        JUCE_DECLARE_NON_COPYABLE (EditClip)
    };
} // namespace ostrel::engine
