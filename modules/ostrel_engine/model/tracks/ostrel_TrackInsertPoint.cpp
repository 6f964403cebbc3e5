#include "ostrel_TrackInsertPoint.h"

#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>

namespace ostrel::engine
{
    TrackInsertPoint::TrackInsertPoint (Track& track, bool insertBefore)
    {
        juce::Array<Track*> candidates;

        if (auto* parent = track.getParentTrack())
        {
            parentTrackItemID = parent->itemID;
            candidates = parent->getAllSubTracks (false);
        }
        else
        {
            candidates = getTopLevelTracks (track.edit);
        }

        const auto index = candidates.indexOf (&track);

        if (insertBefore)
        {
            if (index > 0)
                precedingTrackItemID = candidates.getUnchecked (index - 1)->itemID;
        }
        else if (index > 0 || (index == 0 && parentTrackItemID.isValid()))
        {
            precedingTrackItemID = track.itemID;
        }
    }

    TrackInsertPoint::TrackInsertPoint (const juce::ValueTree& v)
    {
        auto parent = v.getParent();

        if (TrackList::isTrack (parent))
            parentTrackItemID = EditItemID::fromID (parent);

        for (auto sibling = v.getSibling (-1); sibling.isValid(); sibling = sibling.getSibling (-1))
        {
            if (TrackList::isTrack (sibling))
            {
                precedingTrackItemID = EditItemID::fromID (sibling);
                break;
            }
        }
    }

    TrackInsertPoint TrackInsertPoint::atEndOfTopLevel (Edit& edit)
    {
        auto topLevel = getTopLevelTracks (edit);
        return { {}, topLevel.isEmpty() ? EditItemID() : topLevel.getLast()->itemID };
    }
} // namespace ostrel::engine
