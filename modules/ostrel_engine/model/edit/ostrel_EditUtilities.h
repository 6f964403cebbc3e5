#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    class Plugin;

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

    /** The first track (depth-first) whose plugin list holds the plugin, or null. */
    Track* getTrackContainingPlugin (const Edit&, const Plugin*);
} // namespace ostrel::engine
