#pragma once

#include <memory>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    class CollectionClip;
    class MidiClip;
    class SelectionManager;

    /** The base of the tracks that hold clips as children of their element: audio, marker,
        chord and arranger tracks.

        It keeps one collection clip for each group identifier its clips use, in step with the
        clips' "groupID"s, and offers its clips and groups as one list of track items sorted by
        start, rebuilt lazily after changes. Message thread only.
    */
    class ClipTrack : public Track
        , public ClipOwner
    {
    public:
        ClipTrack (Edit&, const juce::ValueTree&, bool hasModifierList);
        ~ClipTrack() override;

        //==============================================================================
        /** Makes the clip objects of the clip elements, then initialises the track. */
        void initialise() override;

        /** The plugins of the track and of its clips write their state, then every clip does. */
        void flushPluginStates() override;

        /** The clip of the track with the identifier, or null. */
        Clip* findClipForID (EditItemID) const override;

        int getNumTrackItems() const override;
        TrackItem* getTrackItem (int index) const override;
        int indexOfTrackItem (TrackItem*) const override;

        /** The item that holds the time, else the first item after it; the number of items when
            the time lies after every item. */
        int getIndexOfNextTrackItemAt (core::TimePosition) override;
        TrackItem* getNextTrackItemAt (core::TimePosition) override;

        /** Shifts the automation, then moves every clip whose midpoint lies at or after the time
            by the amount; clips are never split. */
        void insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration amount) override;

        /** True when the plugin is on the track or on one of its clips. */
        bool containsPlugin (const Plugin*) const override;

        /** The track's plugins, then each clip's (and those of clips inside container clips). */
        Plugin::Array getAllPlugins() const override;

        void notifyPluginMirrors (Plugin& changedPlugin) override;

        //==============================================================================
        juce::ValueTree& getOwnerState() override { return state; }
        EditItemID getOwnerItemID() override { return itemID; }
        Selectable* getOwnerSelectable() override { return this; }
        Edit& getOwnerEdit() override { return edit; }

        void onClipCreated (Clip&) override;
        void onClipListChanged() override;
        void onClipOrderChanged() override;
        void onClipMoved() override;

        //==============================================================================
        /** Moves an existing clip onto this track, as its last child (undoable). Refuses a null
            clip, and any clip once the track holds the edit limit's number of clips. */
        bool addClip (const juce::ReferenceCountedObjectPtr<Clip>&);

        /** A new clip of the kind at the position, keeping the clips already there. With a
            selection manager the new clip is what it selects. Null when no clip was made. */
        Clip* insertNewClip (TrackItem::Type, const juce::String& name, ClipPosition, SelectionManager*);

        /** insertNewClip() with the kind's default name, over the range. */
        Clip* insertNewClipWithDefaultName (TrackItem::Type, core::TimeRange, SelectionManager*);

        /** A new MIDI clip named "New MIDI Clip" over the range. */
        juce::ReferenceCountedObjectPtr<MidiClip> insertMidiClip (core::TimeRange, SelectionManager*);

        /** Puts a ready clip element onto the track and returns its clip, or null. */
        Clip* insertClipWithState (juce::ValueTree clipState);

        /** Removes the range from one clip of the track; the clips it cuts off are added to the
            selection. */
        void deleteClipRegion (const juce::ReferenceCountedObjectPtr<Clip>&, core::TimeRange, SelectionManager*);

        /** Adds a group made by a drag, replacing the groups that hold its first clip. */
        void addCollectionClip (CollectionClip*);

        /** The group at the index, or null. */
        CollectionClip* getCollectionClip (int index) const;
        int getNumCollectionClips() const;

        /** The first group that holds the clip, or null. */
        CollectionClip* findCollectionClipHolding (const Clip&) const;

        /** The start, mark and end times of all clips, ascending. */
        juce::Array<core::TimePosition> collectClipTimes();

        //==============================================================================
        class CollectionClipList;

    private:
        std::unique_ptr<CollectionClipList> collectionClipList;
        mutable bool trackItemsDirty = false;
        mutable juce::Array<TrackItem*> trackItems;

        void refreshTrackItemsIfNeeded() const;

        JUCE_DECLARE_NON_COPYABLE (ClipTrack)
    };
} // namespace ostrel::engine
