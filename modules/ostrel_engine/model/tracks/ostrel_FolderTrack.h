#pragma once

#include <mutex>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>

namespace ostrel::engine
{
    class CollectionClip;
    class SelectionManager;
    class TrackOutput;
    class VCAPlugin;
    class VolumeAndPanPlugin;

    /** The track that holds other tracks, the live object of a "FOLDERTRACK" element.

        A folder is a submix when its plugin list holds a plugin that is neither a VCA nor a text
        plugin, and a plain folder otherwise; the flavour is worked out from the plugin list each
        time it is asked. On the timeline it shows collection clips, one for each run of
        overlapping clips on the audio tracks inside it. Message thread only, except
        getVCAPlugin() and getVolumePlugin().
    */
    class FolderTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "FOLDERTRACK";

        FolderTrack (Edit&, const juce::ValueTree&);
        ~FolderTrack() override;

        //==============================================================================
        /** The stored name, or "Folder" or "Submix" and the folder-track number. */
        juce::String getName() const override;

        /** Initialises the track, then fills the plugin cache at once. */
        void initialise() override;

        /** Removes a stored name that looks like a default folder name. */
        void sanityCheckName() override;

        /** The flavour word, " - " and the name in double quotes. */
        juce::String getSelectableDescription() override;

        bool isFolderTrack() const override { return true; }

        /** Every plugin except a freeze point. */
        bool canContainPlugin (Plugin*) const override;

        /** Never for a submix; for a plain folder, whether an audio track inside it at any depth is
            frozen in that way. */
        bool isFrozen (FreezeKind) const override;

        /** A folder is never frozen itself: does nothing. */
        void setFrozen (bool, FreezeKind) override {}

        /** The direct children that are audio tracks or submix folders. */
        juce::Array<Track*> getInputTracks() const override;

        int getNumTrackItems() const override;
        TrackItem* getTrackItem (int) const override;
        int indexOfTrackItem (TrackItem*) const override;

        /** The index of the collection clip holding the time, else of the first one after it;
            the count after the last. */
        int getIndexOfNextTrackItemAt (core::TimePosition) override;
        TrackItem* getNextTrackItemAt (core::TimePosition) override;

        bool isMuted (bool includeEnclosing) const override;
        bool isSolo (bool includeIndirect) const override;
        bool isSoloIsolate (bool includeIndirect) const override;
        void setMute (bool) override;
        void setSolo (bool) override;
        void setSoloIsolate (bool) override;

        //==============================================================================
        /** True when the plugin list holds a plugin that is neither a VCA nor a text plugin. */
        bool isSubmixFolder() const;

        /** For a submix, the output of the first audio track inside it (depth-first); null for a
            plain folder and for a submix without audio tracks. */
        TrackOutput* getOutput() const;

        /** 1 plus the number of folder tracks met before this one in a depth-first walk. */
        int getFolderTrackNumber() const;

        /** True when, ignoring case, the name is "Folder " or "Submix " followed by nothing but
            digits and white space. */
        static bool isDefaultFolderName (const juce::String&);

        /** Whether the plugin may go into the folder's list: no freeze point and no second VCA;
            a text plugin always. A plugin that is about to turn a plain folder into a submix is
            accepted with the notice "Converted to submix track". */
        bool canAcceptPlugin (Plugin*);

        /** The first VCA plugin of the list, or null. Any thread. */
        juce::ReferenceCountedObjectPtr<VCAPlugin> getVCAPlugin() const;

        /** The first volume-and-pan plugin of the list, or null. Any thread. */
        juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> getVolumePlugin() const;

        /** Finds the first VCA and volume-and-pan plugins of the list again for the readers of
            other threads. */
        void refreshCachedPlugins();

        //==============================================================================
        /** Marks this folder and every enclosing folder for a rebuild of their collection clips. */
        void markAncestorsForUpdate();

        /** Rebuilds the collection clips when the folder was marked, else only refreshes their
            ranges. Groups being dragged are kept with their clips; a new group holding a clip of
            a group that was selected in the manager is selected. */
        void generateCollectionClips (SelectionManager&);

        /** The folder's collection clips. */
        const juce::ReferenceCountedArray<CollectionClip>& getCollectionClips() const noexcept { return collectionClips; }

        /** Set when the collection clips must be rebuilt. */
        bool collectionClipsDirty = true;

    protected:
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    private:
        juce::ReferenceCountedArray<CollectionClip> collectionClips;
        juce::CachedValue<bool> muted, soloed, soloIsolated;

        /** Whether the flag (solo or solo-isolate) is set on an enclosing folder, on the track
            this folder feeds, or on a track inside it. */
        bool isSetByRelatives (bool (Track::*isSet) (bool includeIndirect) const) const;

        mutable std::mutex pluginMutex;
        juce::ReferenceCountedObjectPtr<VCAPlugin> vcaPlugin;
        juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> volumePlugin;
        AsyncCaller pluginUpdater;

        JUCE_DECLARE_NON_COPYABLE (FolderTrack)
    };
} // namespace ostrel::engine
