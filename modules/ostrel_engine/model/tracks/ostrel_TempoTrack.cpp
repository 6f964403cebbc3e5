#include "ostrel_TempoTrack.h"

#include <algorithm>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <vector>

namespace ostrel::engine
{
    TempoTrack::TempoTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, true)
    {
    }

    TempoTrack::~TempoTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String TempoTrack::getName() const { return TRANS ("Tempo"); }
    juce::String TempoTrack::getSelectableDescription() { return TRANS ("Global Track"); }
    bool TempoTrack::canContainPlugin (Plugin*) const { return false; }

    //==============================================================================
    juce::Array<TrackItem*> TempoTrack::getSortedItems() const
    {
        struct Entry
        {
            TrackItem* item;
            core::TimePosition start;
        };

        std::vector<Entry> entries;

        // Time signatures first, so that the stable sort keeps them before key changes that start
        // at the same time.
        for (auto* timeSig : edit.tempoSequence.getTimeSigs())
            entries.push_back ({ timeSig, timeSig->getPosition().getStart() });

        for (auto* pitch : edit.pitchSequence.getPitches())
            entries.push_back ({ pitch, pitch->getPosition().getStart() });

        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                          { return a.start < b.start; });

        juce::Array<TrackItem*> items;
        items.ensureStorageAllocated ((int) entries.size());

        for (auto& entry : entries)
            items.add (entry.item);

        return items;
    }

    int TempoTrack::getNumTrackItems() const
    {
        return edit.tempoSequence.getNumTimeSigs() + edit.pitchSequence.getNumPitches();
    }

    TrackItem* TempoTrack::getTrackItem (int index) const
    {
        return getSortedItems()[index];
    }

    int TempoTrack::indexOfTrackItem (TrackItem* item) const
    {
        return getSortedItems().indexOf (item);
    }

    int TempoTrack::getIndexOfNextTrackItemAt (core::TimePosition time)
    {
        const auto items = getSortedItems();

        for (int i = items.size(); --i >= 0;)
        {
            const auto pos = items.getUnchecked (i)->getPosition();

            if (pos.getStart() < time)
                return time < pos.getEnd() ? i : i + 1;
        }

        return 0;
    }

    TrackItem* TempoTrack::getNextTrackItemAt (core::TimePosition time)
    {
        return getTrackItem (getIndexOfNextTrackItemAt (time));
    }

    //==============================================================================
    void TempoTrack::insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration length)
    {
        CRASH_TRACER;

        Track::insertSpaceIntoTrack (time, length);

        auto& tempo = edit.tempoSequence;
        auto& pitches = edit.pitchSequence;

        // Just before the point, so that whatever starts exactly at it moves too.
        const auto t = time - core::TimeDuration::fromSeconds (0.00001);
        const auto beatsToInsert = core::BeatDuration::fromBeats (tempo.getBpmAt (t) / 60.0 * length.inSeconds());

        // Which changes move is decided before any of them does.
        juce::ReferenceCountedArray<PitchSetting> pitchesToMove;

        for (auto* pitch : pitches.getPitches())
            if (pitch->getPosition().getStart() >= t)
                pitchesToMove.add (pitch);

        tempo.flushPendingUpdates();
        const auto lastTimeSigBefore = tempo.indexOfTimeSigAt (t);
        const auto firstTempoAfter = tempo.indexOfTempoFrom (t);

        for (int i = pitchesToMove.size(); --i >= 0;)
            pitches.movePitchStart (*pitchesToMove.getUnchecked (i), beatsToInsert, false);

        for (int i = tempo.getNumTimeSigs(); --i > lastTimeSigBefore;)
            tempo.moveTimeSigStart (i, beatsToInsert, false);

        for (int i = tempo.getNumTempos(); --i >= firstTempoAfter;)
            tempo.moveTempoStart (i, beatsToInsert, false);
    }
} // namespace ostrel::engine
