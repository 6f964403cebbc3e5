#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class ClipOwner;
    class ClipTrack;
    class Edit;
    class SelectableList;
    class SelectionManager;
    class Track;

    /** Remembers where the next pasted or newly made items of an edit go, and chooses a track,
        clip owner and time for them when asked. A choice always yields a track: an edit without
        a suitable one is given an audio track.

        Holds its edit by reference and must not outlive it. Message thread only.
    */
    class EditInsertPoint
    {
    public:
        explicit EditInsertPoint (Edit&);
        virtual ~EditInsertPoint();

        /** The result of the placement choice. */
        struct Placement
        {
            juce::ReferenceCountedObjectPtr<Track> track;
            ClipOwner* clipOwner = nullptr;         ///< a clip track, clip slot or container clip; may be null
            std::optional<core::TimePosition> time; ///< always filled by this class
        };

        //==============================================================================
        /** Remembers a clip owner and, when given, a time (negative times become 0). A clip
            slot also remembers its track, a track itself; other owners leave the track as it
            was. False, with nothing changed, while locked. */
        bool setInsertPoint (ClipOwner*, std::optional<core::TimePosition>);

        /** Remembers a track (null for none) and a time (negative times become 0), and forgets
            the clip owner. Ignored while locked. */
        void setInsertPoint (Track*, core::TimePosition);

        /** The next choice places items after the current selection. */
        void setInsertAfterSelection();

        //==============================================================================
        /** The placement choice: the remembered track, clip owner and time, or, when placing
            after the selection, those of the selection. A track the predicate rejects gives way
            to the next track in depth-first order (the last one tried stays when none is left). */
        virtual Placement chooseInsertPoint (bool pasteAfterSelection, SelectionManager*, std::function<bool (Track&)> allowedTrack);

        /** The track choice for audio and folder tracks. */
        virtual void chooseInsertPoint (juce::ReferenceCountedObjectPtr<Track>& track, core::TimePosition& time, bool pasteAfterSelection, SelectionManager*);

        /** The track choice with the caller's predicate. */
        void chooseInsertPoint (juce::ReferenceCountedObjectPtr<Track>& track, core::TimePosition& time, bool pasteAfterSelection, SelectionManager*, std::function<bool (Track&)> allowedTrack);

        //==============================================================================
        Edit& edit;

        core::TimePosition insertTime; ///< never negative
        EditItemID insertTrackID;      ///< invalid when none
        EditItemID insertOwnerID;      ///< invalid when none
        int lockCount = 0;             ///< while above 0 the setters change nothing
        bool afterSelection = false;

    private:
        /** The end of the selected clips, snapped when the transport snaps; the time unchanged
            when no clip range is selected. */
        core::TimePosition getTimeAfterSelectedClips (const SelectableList&, core::TimePosition) const;

        /** The first track from the one given, in depth-first order, that the predicate
            accepts; the last track tried when none does. */
        static Track* findAllowedTrack (Track*, const std::function<bool (Track&)>&);

        /** Makes sure the edit has an audio track and returns its first one. */
        Track* getOrMakeFirstAudioTrack();

        EditInsertPoint (const EditInsertPoint&) = delete;
        EditInsertPoint& operator= (const EditInsertPoint&) = delete;
    };

    //==============================================================================
    /** The selected tracks; when none, the tracks of the selected track items; when none, the
        tracks of the selected clip slots. Each once, in edit order. */
    juce::Array<Track*> getSelectionTracks (const SelectableList&);

    /** The selected clip track that comes first in the edit, or, when no clip track is selected,
        the first of the tracks of the selected clips; null when there is none. */
    ClipTrack* getTopmostSelectedClipTrack (const SelectableList&);
} // namespace ostrel::engine
