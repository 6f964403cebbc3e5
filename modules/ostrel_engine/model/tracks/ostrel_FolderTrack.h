#pragma once

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** The track that holds other tracks; a submix when it holds a plugin other than VCA and text plugins. */
    class FolderTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "FOLDERTRACK";

        FolderTrack (Edit&, const juce::ValueTree&);
        ~FolderTrack() override;

        bool isFolderTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

        /** 1 plus the number of folder tracks met before this one in a depth-first walk. */
        int getFolderTrackNumber() const;

        /** True when the plugin list holds a plugin that is neither a VCA nor a text plugin. */
        bool isSubmixFolder() const;

        /** Marks this folder and every enclosing folder for a rebuild of their collection clips. */
        void markAncestorsForUpdate();

        /** Set when the collection clips must be rebuilt. */
        bool collectionClipsDirty = true;

    private:
        JUCE_DECLARE_NON_COPYABLE (FolderTrack)
    };
} // namespace ostrel::engine
