#pragma once

#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

namespace ostrel::engine
{
    class Edit;
    class Track;

    /** The track objects of the track elements among the children of one element: the edit's
        root, or a track whose element holds tracks. Objects are reused by their item identifier
        when an element is added again, so that a moved track keeps its object.
    */
    class TrackList : public ValueTreeObjectList<Track>
        , private juce::AsyncUpdater
    {
    public:
        /** Listens to the parent; the creator then calls rebuildObjects() and clears loadingFlag. */
        TrackList (Edit&, const juce::ValueTree& parent);
        ~TrackList() override;

        //==============================================================================
        /** One of the eight track element types. */
        static bool isTrack (const juce::ValueTree&);
        static bool isTrack (const juce::Identifier&);

        /** A marker, tempo, chord, arranger or master track, or an automation track of the
            master track. */
        static bool isFixedTrackState (const juce::ValueTree&);

        /** Some child is a "TRACK", "FOLDERTRACK" or "AUTOMATIONTRACK". */
        static bool hasAnyTracks (const juce::ValueTree&);

        /** The track elements among the children, each with its own count added. */
        static int countTrackStates (const juce::ValueTree&);

        /** The sort key of an element: ordinary tracks 6, master 5, tempo 4, marker 3, chord 2,
            arranger 1, anything else 0. */
        static int getTrackTypeOrder (const juce::ValueTree&);

        /** Sorts the children of the edit's root by track-type order, keeping equal ones in order. */
        static void sortTracksByType (juce::ValueTree& editState, juce::UndoManager*);

        //==============================================================================
        /** Each track, then the tracks nested in it; false when the function stopped the walk. */
        bool forEachTrackRecursive (const std::function<bool (Track&)>&) const;

        /** Each track of this list only, until the function returns false. */
        void forEachTopLevelTrack (const std::function<bool (Track&)>&) const;

        Edit& edit;

        /** Set from construction until the creator's first rebuild is done. */
        bool loadingFlag = true;

        //==============================================================================
        bool isSuitableType (const juce::ValueTree&) const override;
        Track* createNewObject (const juce::ValueTree&) override;
        void deleteObject (Track*) override;
        void newObjectAdded (Track*) override;
        void objectRemoved (Track*) override {}
        void objectOrderChanged() override;

    private:
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (TrackList)
    };
} // namespace ostrel::engine
