#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;
    class MarkerClip;
    class SelectionManager;

    /** The edit's view of its markers, the clips of its marker track. Sends a change message
        whenever the marker track's element or one of its clips changes. Message thread only.
    */
    class MarkerManager : public juce::ChangeBroadcaster
        , private juce::ValueTree::Listener
    {
    public:
        /** Listens to the edit's "MARKERTRACK" element. */
        MarkerManager (Edit&, const juce::ValueTree& markerTrackState);
        ~MarkerManager() override;

        Edit& edit;
        juce::ValueTree state;

        //==============================================================================
        /** The marker clips of the edit's marker track, earliest start first; empty without a
            marker track. */
        juce::ReferenceCountedArray<MarkerClip> getMarkers() const;

        /** The smallest number at or above start that no marker carries. */
        int getNextUniqueID (int start) const;

        /** Makes the clip's number unique: with changeOthers every other marker with its number
            is renumbered, otherwise the clip takes the next free number. */
        void resolveDuplicateNumbers (MarkerClip&, bool changeOthers);

        /** The first marker (in start order) with the number, or null. */
        MarkerClip* findMarkerWithID (int number) const;

        /** The earliest marker starting more than 1 ms after the time, or null. */
        MarkerClip* getNextMarker (core::TimePosition) const;

        /** The latest marker starting more than 1 ms before the time, or null. */
        MarkerClip* getPrevMarker (core::TimePosition) const;

        /** A new marker on the marker track with the sync type, numbered when number is 0 or
            more. A length of 0 makes it one bar long at the tempo and time signature in effect
            at the start. Null without a marker track. */
        juce::ReferenceCountedObjectPtr<MarkerClip> createMarker (int number, core::TimePosition start, core::TimeDuration length,
                                                                 int syncType, SelectionManager*);

        /** The sync type of markers the user makes, from the "newMarker" setting: 0 follows the
            beats, 1 keeps the time; setting 2 follows the beats while bars and beats are shown. */
        int getNewMarkerSyncType() const;

    private:
        void treeChanged (const juce::ValueTree&);

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
        void valueTreeParentChanged (juce::ValueTree&) override;
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
        void valueTreeRedirected (juce::ValueTree&) override {}

        JUCE_DECLARE_NON_COPYABLE (MarkerManager)
    };
} // namespace ostrel::engine
