#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class Edit;
    class Track;

    /** Where a new track element goes: into the element of the parent track (the edit's root
        when invalid), right after the element of the preceding track (first when invalid).
    */
    struct TrackInsertPoint
    {
        TrackInsertPoint (EditItemID parent, EditItemID preceding)
            : parentTrackItemID (parent)
            , precedingTrackItemID (preceding)
        {
        }

        /** Just before or just after the track, in the same parent. */
        TrackInsertPoint (Track&, bool insertBefore);

        /** Where the element sits now: its parent track and the nearest earlier track sibling. */
        explicit TrackInsertPoint (const juce::ValueTree& trackState);

        /** After the last track of the edit's top-level list. */
        static TrackInsertPoint atEndOfTopLevel (Edit&);

        EditItemID parentTrackItemID, precedingTrackItemID;
    };
} // namespace ostrel::engine
