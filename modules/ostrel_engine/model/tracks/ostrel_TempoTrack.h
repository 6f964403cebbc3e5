#pragma once

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** The edit's global track: it shows the time signatures and key changes as its items.

        The items are gathered afresh on every query: the time signatures and key changes merged
        and sorted by start time, a time signature before a key change that starts at the same
        time. The tempo changes are not items of the track.
    */
    class TempoTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "TEMPOTRACK";

        TempoTrack (Edit&, const juce::ValueTree&);
        ~TempoTrack() override;

        bool isTempoTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

        //==============================================================================
        /** The number of time signatures plus the number of key changes. */
        int getNumTrackItems() const override;

        /** The item at the index of the sorted items, or null. */
        TrackItem* getTrackItem (int index) const override;

        /** The index among the sorted items, or -1. */
        int indexOfTrackItem (TrackItem*) const override;

        /** The item that holds the time, else the first item after it; the number of items when
            the time lies after every item. */
        int getIndexOfNextTrackItemAt (core::TimePosition) override;
        TrackItem* getNextTrackItemAt (core::TimePosition) override;

        /** Shifts the automation, then moves every key change, time signature and tempo change
            that starts at or after the time later by the length, counted in beats at the tempo
            just before the time. The first of each kind never moves. */
        void insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration length) override;

    private:
        juce::Array<TrackItem*> getSortedItems() const;

        JUCE_DECLARE_NON_COPYABLE (TempoTrack)
    };
} // namespace ostrel::engine
