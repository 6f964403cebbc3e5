#include "ostrel_EditInsertPoint.h"

#include <algorithm>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        /** Rounds to the nearest grid line, an exact half downwards. */
        constexpr double roundToNearest = 0.4999999999;

        void sortInEditOrder (juce::Array<Track*>& tracks)
        {
            std::stable_sort (tracks.begin(), tracks.end(), [] (const Track* a, const Track* b)
                              { return a->getIndexInEditTrackList() < b->getIndexInEditTrackList(); });
        }

        void addOnce (juce::Array<Track*>& tracks, Track* t)
        {
            if (t != nullptr)
                tracks.addIfNotAlreadyThere (t);
        }

        /** The clip slot that holds the clip, or null. */
        ClipSlot* getClipSlot (const Clip& clip)
        {
            return dynamic_cast<ClipSlot*> (clip.getParent());
        }
    } // namespace

    //==============================================================================
    juce::Array<Track*> getSelectionTracks (const SelectableList& selected)
    {
        juce::Array<Track*> tracks;

        for (auto* s : selected)
            addOnce (tracks, dynamic_cast<Track*> (s));

        if (tracks.isEmpty())
            for (auto* s : selected)
                if (auto* item = dynamic_cast<TrackItem*> (s))
                    addOnce (tracks, item->getTrack());

        if (tracks.isEmpty())
            for (auto* s : selected)
                if (auto* slot = dynamic_cast<ClipSlot*> (s))
                    addOnce (tracks, &slot->track);

        sortInEditOrder (tracks);
        return tracks;
    }

    ClipTrack* getTopmostSelectedClipTrack (const SelectableList& selected)
    {
        juce::Array<Track*> candidates;

        for (auto* s : selected)
            addOnce (candidates, dynamic_cast<ClipTrack*> (s));

        if (candidates.isEmpty())
            for (auto* s : selected)
                if (auto* clip = dynamic_cast<Clip*> (s))
                    addOnce (candidates, clip->getClipTrack());

        sortInEditOrder (candidates);
        return dynamic_cast<ClipTrack*> (candidates.getFirst());
    }

    //==============================================================================
    EditInsertPoint::EditInsertPoint (Edit& e)
        : edit (e)
    {
    }

    EditInsertPoint::~EditInsertPoint() = default;

    bool EditInsertPoint::setInsertPoint (ClipOwner* owner, std::optional<core::TimePosition> time)
    {
        if (lockCount != 0)
            return false;

        if (time.has_value())
        {
            afterSelection = false;
            insertTime = std::max (core::TimePosition(), *time);
        }

        insertOwnerID = owner != nullptr ? owner->getOwnerItemID() : EditItemID();

        if (auto* slot = dynamic_cast<ClipSlot*> (owner))
            insertTrackID = slot->track.itemID;
        else if (dynamic_cast<Track*> (owner) != nullptr)
            insertTrackID = insertOwnerID;

        return true;
    }

    void EditInsertPoint::setInsertPoint (Track* track, core::TimePosition time)
    {
        if (lockCount != 0)
            return;

        afterSelection = false;
        insertTime = std::max (core::TimePosition(), time);
        insertOwnerID = {};
        insertTrackID = track != nullptr ? track->itemID : EditItemID();
    }

    void EditInsertPoint::setInsertAfterSelection()
    {
        afterSelection = true;
    }

    //==============================================================================
    core::TimePosition EditInsertPoint::getTimeAfterSelectedClips (const SelectableList& selected, core::TimePosition time) const
    {
        const auto range = getTimeRangeOfClips (selected);

        if (range.isEmpty())
            return time;

        auto end = range.getEnd();
        auto& transport = edit.getTransport();

        if (transport.snapToTimecode.get())
        {
            auto& tempo = edit.tempoSequence;
            end = transport.snapType.roundTime (end, tempo, roundToNearest, tempo.isTripletsAtTime (end));
        }

        return end;
    }

    Track* EditInsertPoint::findAllowedTrack (Track* track, const std::function<bool (Track&)>& allowedTrack)
    {
        while (track != nullptr && allowedTrack && ! allowedTrack (*track))
        {
            auto* next = track->getSiblingTrack (1, false);

            if (next == nullptr)
                break; // the last track tried stays, although it was refused

            track = next;
        }

        return track;
    }

    Track* EditInsertPoint::getOrMakeFirstAudioTrack()
    {
        edit.ensureNumberOfAudioTracks (1);
        return getTracksOfType<AudioTrack> (edit, true).getFirst();
    }

    void EditInsertPoint::chooseInsertPoint (juce::ReferenceCountedObjectPtr<Track>& track, core::TimePosition& time, bool pasteAfterSelection, SelectionManager* selectionManager, std::function<bool (Track&)> allowedTrack)
    {
        CRASH_TRACER;

        track = findTrackForID (edit, insertTrackID);
        time = insertTime;

        if ((afterSelection || pasteAfterSelection) && selectionManager != nullptr)
        {
            const auto selected = selectionManager->getSelectedObjects();

            if (auto tracks = getSelectionTracks (selected); ! tracks.isEmpty())
                track = tracks.getFirst();

            time = getTimeAfterSelectedClips (selected, time);
        }

        track = findAllowedTrack (track.get(), allowedTrack);

        if (track == nullptr && selectionManager != nullptr)
            track = getTopmostSelectedClipTrack (selectionManager->getSelectedObjects());

        if (track == nullptr)
            track = getOrMakeFirstAudioTrack();
    }

    void EditInsertPoint::chooseInsertPoint (juce::ReferenceCountedObjectPtr<Track>& track, core::TimePosition& time, bool pasteAfterSelection, SelectionManager* selectionManager)
    {
        chooseInsertPoint (track, time, pasteAfterSelection, selectionManager, [] (Track& t)
                           { return t.isAudioTrack() || t.isFolderTrack(); });
    }

    EditInsertPoint::Placement EditInsertPoint::chooseInsertPoint (bool pasteAfterSelection, SelectionManager* selectionManager, std::function<bool (Track&)> allowedTrack)
    {
        CRASH_TRACER;

        Placement placement;
        placement.track = findTrackForID (edit, insertTrackID);

        if (insertOwnerID.isValid())
            placement.clipOwner = findClipOwnerForID (edit, insertOwnerID);
        else
            placement.clipOwner = dynamic_cast<ClipOwner*> (placement.track.get());

        auto time = insertTime;

        if ((afterSelection || pasteAfterSelection) && selectionManager != nullptr)
        {
            const auto selected = selectionManager->getSelectedObjects();

            if (auto tracks = getSelectionTracks (selected); ! tracks.isEmpty())
                placement.track = tracks.getFirst();

            if (auto* slot = selectionManager->getFirstItemOfType<ClipSlot>())
            {
                placement.track = &slot->track;
                placement.clipOwner = slot;
            }
            else if (auto* clip = selectionManager->getFirstItemOfType<Clip>())
            {
                if (auto* clipSlot = getClipSlot (*clip))
                {
                    placement.track = &clipSlot->track;
                    placement.clipOwner = clipSlot;
                }
            }

            time = getTimeAfterSelectedClips (selected, time);
        }

        placement.track = findAllowedTrack (placement.track.get(), allowedTrack);

        if (placement.track == nullptr && selectionManager != nullptr)
            placement.track = getTopmostSelectedClipTrack (selectionManager->getSelectedObjects());

        if (placement.track == nullptr)
        {
            placement.track = getOrMakeFirstAudioTrack();
            placement.clipOwner = dynamic_cast<ClipOwner*> (placement.track.get());
        }

        placement.time = time;
        return placement;
    }
} // namespace ostrel::engine
