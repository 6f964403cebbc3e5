#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/clips/ostrel_ClipPosition.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>

namespace ostrel::engine
{
    class Clip;
    class Edit;
    class MidiClip;
    class Selectable;
    class Track;

    /** Mix-in of everything that holds clips as children of its own element: clip tracks,
        clip-launcher slots and container clips.
    */
    class ClipOwner
    {
    public:
        ClipOwner();

        /** Deletes the clip list; an owner whose clips must still see it whole deletes the list
            itself first (deleteClipList). */
        virtual ~ClipOwner();

        /** The tree whose children include the clip states. */
        virtual juce::ValueTree& getOwnerState() = 0;
        virtual EditItemID getOwnerItemID() = 0;
        virtual Selectable* getOwnerSelectable() = 0;
        virtual Edit& getOwnerEdit() = 0;

        /** A clip object was obtained for a new child. */
        virtual void onClipCreated (Clip&) = 0;

        /** A clip joined or left the list. */
        virtual void onClipListChanged() = 0;

        /** The clip children were reordered. */
        virtual void onClipOrderChanged() = 0;

        /** A clip's "start" or "length" changed, or the edit finished loading. */
        virtual void onClipMoved() = 0;

        /** The clips, in the order of their states among the owner state's children; empty
            until the owner's clip list has been made. */
        juce::Array<Clip*> getClips() const;

        /** Makes the clip list over the owner's state, once: sorts the state's children into
            their standard order first (outside undo and redo). */
        void initialiseClipList (Edit&, const juce::ValueTree& ownerState);

        class ClipList;
        ClipList* getClipList() const noexcept { return clipList.get(); }

    protected:
        /** Every clip writes its state and loses its owner, then the list goes. */
        void deleteClipList();

    private:
        std::unique_ptr<ClipList> clipList;

        JUCE_DECLARE_NON_COPYABLE (ClipOwner)
    };

    //==============================================================================
    /** The rank of an owner's child in the standard order: automation tracks 0, clips 1,
        plugins 2, output devices 3, LFOs 4, anything else -1. */
    int getOwnerChildRank (const juce::ValueTree&);

    /** Orders two children by rank, clips among themselves by "start". */
    int compareOwnerChildren (const juce::ValueTree&, const juce::ValueTree&);

    /** True exactly when the owner is an audio track. */
    bool isAudioTrackOwner (ClipOwner&);

    //==============================================================================
    // Putting clips into owners, and cutting them. All changes go through the edit's tree and
    // undo manager. Message thread only.

    /** Whether insertClipWithState() first clears the range of the new clip. */
    enum class DeleteExistingClips
    {
        no,
        yes
    };

    /** Fills in the defaults the clip needs, then appends the state to the owner's element;
        returns the owner's new clip, or null (the owner is full, or no clip was made). */
    Clip* insertClipWithState (ClipOwner&, juce::ValueTree);

    /** A new clip of the kind with the name and position, made from the state (which is used as
        it is) or from a new element; null when it would start at or after 172800 s. */
    Clip* insertClipWithState (ClipOwner&, const juce::ValueTree&, const juce::String& name, TrackItem::Type, ClipPosition, DeleteExistingClips);

    /** A new clip of the kind, keeping the clips already in its range. */
    Clip* insertNewClip (ClipOwner&, TrackItem::Type, const juce::String& name, ClipPosition);

    /** A new MIDI clip over the range. */
    juce::ReferenceCountedObjectPtr<MidiClip> insertMidiClip (ClipOwner&, const juce::String& name, core::TimeRange);

    /** Removes the range from the clips of the owner that overlap it; returns the clips made. */
    juce::Array<Clip*> deleteRegion (ClipOwner&, core::TimeRange);

    /** Removes the range from the clip: removes, shortens or splits it; returns the clip made
        when a hole was cut. */
    juce::Array<Clip*> deleteRegion (Clip&, core::TimeRange);

    /** Splits the clip at the time; returns the new right-hand clip, or null. */
    Clip* split (Clip&, core::TimePosition);

    /** Splits every clip of the owner that spans the time. */
    juce::Array<Clip*> split (ClipOwner&, core::TimePosition);

    /** Writes "name", "start", "length", "offset" and "id" into a new clip's state (no undo). */
    void setNewClipProperties (juce::ValueTree&, const juce::String& name, EditItemID, ClipPosition);

    /** A new element of the kind with those properties; invalid for a kind without element. */
    juce::ValueTree createNewClipState (const juce::String& name, TrackItem::Type, EditItemID, ClipPosition);

    /** The name of a copy: trailing digits count up by one, else " 2" is appended. */
    juce::String makeNextName (const juce::String&);
} // namespace ostrel::engine
