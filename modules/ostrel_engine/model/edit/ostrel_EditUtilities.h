#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>

namespace ostrel::engine
{
    class AutomatableEditItem;
    class Clip;
    class ClipOwner;
    class ClipSlot;
    class CollectionClip;
    class MidiClip;
    class SelectionManager;
    class TrackItem;

    // Queries over a whole edit. Each walks the tracks in track order: every track in list
    // order, a folder followed by the tracks inside it. None of them changes the edit.

    /** Every track of the edit, each followed by the tracks nested in it. */
    juce::Array<Track*> getAllTracks (const Edit&);

    /** The tracks of the edit's top-level list, in order. */
    juce::Array<Track*> getTopLevelTracks (const Edit&);

    /** The tracks that are a TrackType (a runtime type test), depth-first or top-level only. */
    template <typename TrackType>
    juce::Array<TrackType*> getTracksOfType (const Edit& edit, bool recursive)
    {
        juce::Array<TrackType*> result;
        result.ensureStorageAllocated (32);

        edit.forEachTrack ([&result] (Track& t)
                           {
                               if (auto* typed = dynamic_cast<TrackType*> (&t))
                                   result.add (typed);

                               return true; },
                           recursive);

        return result;
    }

    /** The first track (depth-first) with the identifier, or null. */
    Track* findTrackForID (const Edit&, EditItemID);

    /** The track whose element is this tree, or null. */
    Track* findTrackForState (const Edit&, const juce::ValueTree&);

    /** True when the track object is one of the edit's tracks. */
    bool containsTrack (const Edit&, const Track&);

    //==============================================================================
    /** The clips among the items, in order, each group clip followed by the clips it holds;
        a clip that comes again later is left out. */
    SelectableList getClipsFromSelection (const SelectableList&);

    /** From the earliest start to the latest end of the track items among the items; 0..0
        when there is none. */
    core::TimeRange getTimeRangeOfClips (const SelectableList&);

    /** The first clip with the identifier: a track's own clips and those of its clip slots. */
    Clip* findClipForID (const Edit&, EditItemID);

    /** The first clip slot of an audio track with the identifier, or null. */
    ClipSlot* findClipSlotForID (const Edit&, EditItemID);

    /** The slot's position in its track's slot list, or -1. */
    int getClipSlotIndex (const ClipSlot&);

    /** The clip track with the identifier, else the clip slot with it, else null. */
    ClipOwner* findClipOwnerForID (const Edit&, EditItemID);

    /** True when a track of the edit holds the clip, on its timeline or in one of its slots. */
    bool containsClip (const Edit&, const Clip*);

    /** Calls the function on every item of every track (the items of the timeline, then the
        clips of an audio track's slots), until it returns false. */
    void visitAllTrackItems (const Edit&, const std::function<bool (TrackItem&)>&);

    //==============================================================================
    /** The plugins of the tracks (with their clips') in track order, then the master plugins
        not already listed, then, when asked, the master volume plugin. */
    Plugin::Array getAllPlugins (const Edit&, bool includeMasterVolume);

    /** The first plugin of the edit, the master volume plugin included, with the identifier. */
    Plugin::Ptr findPluginForID (const Edit&, EditItemID);

    /** The first track (depth-first) that holds the plugin, or null. */
    Track* getTrackContainingPlugin (const Edit&, const Plugin*);

    /** In order: each track's plugins and modifiers (the master track's modifiers only), the master
        plugins, the master volume plugin. */
    juce::Array<AutomatableEditItem*> getAllAutomatableEditItems (const Edit&);

    /** The modifiers of every track that has a modifier list, in track order. */
    juce::ReferenceCountedArray<Modifier> getAllModifiers (const Edit&);

    /** The first track whose modifier list holds the modifier, or null. */
    Track* getTrackContainingModifier (const Edit&, const Modifier::Ptr&);

    /** Everything that can modulate a parameter: the modifiers of getAllModifiers(). */
    juce::Array<AutomatableParameter::ModifierSource*> getAllModifierSources (const Edit&);

    //==============================================================================
    // Editing clips over a stretch of time. Every change goes through the operations of the
    // clips, tracks, tempo sequence and curves, so it is recorded with the edit's undo manager.
    // Message thread only.

    /** What happens to the time that a deletion frees. */
    enum class GapMode : int
    {
        leaveGap = 0, ///< the time stays empty
        closeGap = 1  ///< later material moves earlier by the length of the range
    };

    /** How alignSelectedClips() moves the clips. */
    enum class ClipAlignment : int
    {
        toEndOfPreviousClip = 0,
        toStartOfNextClip = 1,
        startToCursor = 2,
        endToCursor = 3
    };

    /** The shortest range, and the shortest clip, that a deletion takes into account (seconds). */
    constexpr double minimumRangeLength = 0.0001;

    /** Takes the range out of a clip of a clip track (unfreezing the track first): a clip inside
        the range goes, a range inside the clip splits it (the right-hand piece keeps its sync
        with the content), an overlap trims the head or the tail. Other clips are left alone. */
    void deleteRegionOfClip (Clip&, core::TimeRange);

    /** Takes the range out of the selected clips (with the clips of selected groups and those the
        UI behaviour associates with them) and selects the pieces that this cuts off. When clips
        are selected but none overlaps the range, warns "None of the selected clips lay between
        the in/out marks". With closeGap, the clips that start after the middle of the range move
        earlier by its length: those of the affected tracks, or only the selected ones. */
    void deleteRegionOfSelectedClips (SelectionManager&, core::TimeRange, GapMode, bool moveLaterClipsOnTracks);

    /** Takes the range out of every track, or of the selected tracks with their sub-tracks:
        clips are cut (pieces shorter than 0.0001 s removed) and, with closeGap, later clips and
        the automation of the tracks' plugins move earlier; the tempo sequence loses the range
        when every track is edited or the tempo track is selected. Does nothing for a range of
        0.0001 s or less. A given selection manager keeps the selection it had. */
    void deleteRegionOfTracks (Edit&, core::TimeRange, bool onlySelectedTracks, GapMode, SelectionManager*);

    /** Splits the clips among the items (groups expanded) that span the time; returns the new
        right-hand pieces. */
    SelectableList splitClips (const SelectableList&, core::TimePosition);

    /** A copy of the clip with new identifiers, appended to its clip track (undoably); null
        when the clip is on no clip track. */
    juce::ReferenceCountedObjectPtr<Clip> duplicateClip (const Clip&);

    /** Moves the clips among the items against their neighbours on each track or to the
        transport's position, with their automation when it is locked to them. */
    void alignSelectedClips (const SelectableList&, Edit&, ClipAlignment, bool automationLocked);

    /** Moves the clip's start by the delta, kept within 0..172800 s; its length and offset stay. */
    void moveClipBy (Clip&, core::TimeDuration delta);

    /** Moves each clip by the delta (kept within 0..172800 s) and, when automationLocked, the
        automation under each (or under its group) along with it. */
    void shiftClips (bool automationLocked, const juce::Array<Clip*>&, core::TimeDuration delta);

    /** With automationLocked, moves the automation under each group by the delta; the groups'
        clips are not moved here. */
    void shiftGroupClipAutomation (bool automationLocked, const juce::Array<CollectionClip*>&, core::TimeDuration delta);

    /** Replaces the MIDI clips by one new clip on the earliest one's track, from the earliest
        start to the latest end, holding their notes at the times they played (loops unrolled,
        cut to each clip's length); the new clip takes the earliest one's name, quantisation,
        groove and channel, and becomes the selection of a given manager. Fails, changing
        nothing, with "Unable to merge clips on frozen tracks" when a clip is on a frozen or
        non-clip track, or "No clips to merge". */
    juce::Result mergeClips (juce::Array<MidiClip*>, SelectionManager*);

    /** Replaces the automation points under the track items among the items (per track and
        touching span) by two points that keep the curve's values at each span's ends. Does
        nothing unless the items hold a clip. */
    void clearAutomationUnderClips (const SelectableList&);
} // namespace ostrel::engine

namespace ostrel::engine
{
    class AudioTrack;
    class EditPlaybackContext;

    //==============================================================================
    // Recording. The stretch an input may record into when recording starts, punching one
    // input in while the transport records, and recording one track's output on another.

    /** The range every input of the context prepares its recording with: recordStart to 48
        hours, cut to the loop points (with half a second of pre-roll) when the edit punches in
        and out, or starting at the play head's loop while it loops. No targets, so each input
        prepares every armed destination. */
    RecordingParameters createPrepareToRecordParams (EditPlaybackContext&, core::TimePosition currentPosition,
                                                     core::TimePosition recordStart);

    /** Starts the input recording into the target from the current play position, while the
        transport already records. Fails, changing nothing, when the input doesn't feed the
        target, the transport doesn't record, the target isn't armed, or the input can't prepare
        (with its first error). */
    juce::Result prepareAndPunchRecord (InputDeviceInstance&, EditItemID targetID);

    /** True when some wave or MIDI input of the context records. */
    bool isAnyInputRecording (const EditPlaybackContext&);

    /** Makes the destination track a target of the source track's own audio input, making the
        edit's playback context and the device's stored state when missing. Null when the
        context has no instance of that input, or the input refuses the target. */
    InputDeviceInstance::Destination* recordFromTrackOutput (AudioTrack& destination, AudioTrack& source);
} // namespace ostrel::engine
