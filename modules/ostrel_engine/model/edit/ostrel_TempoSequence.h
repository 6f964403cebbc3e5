#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Edit;

    /** The tempo map of an edit.

        Keeps the tempo changes and time-signature changes of the edit's "TEMPOSEQUENCE" tree,
        and flattens them into the table of sections over which positions convert between
        seconds, beats and bars. Any change of the tree (by an edit, an undo or a redo) rebuilds
        the table asynchronously, except while the edit loads; the tempo queries complete a
        pending rebuild first.

        The lists, the settings and every operation but getTempoSections() belong to the message
        thread. The table is swapped under the device manager's audio-callback lock: the audio
        callback reads it without further locking, other threads while holding that lock.
        Before setState() the table holds 120 bpm in 4/4 and there are no settings.
    */
    class TempoSequence : public Selectable
        , private juce::AsyncUpdater
    {
    public:
        explicit TempoSequence (Edit&);
        ~TempoSequence() override;

        Edit& edit;

        //==============================================================================
        /** Binds the sequence to the edit's "TEMPOSEQUENCE" tree: builds both lists, adds a
            tempo (curve 1) and a 4/4 time signature at time 0 when the tree has none, puts the
            first of each at beat 0 and each later time signature at least one beat after the
            one before, then rebuilds the table. */
        void setState (const juce::ValueTree&);

        /** setState() on a new, empty tree of its own. */
        void resetToDefault();

        const juce::ValueTree& getState() const noexcept { return state; }

        //==============================================================================
        int getNumTempos() const;
        TempoSetting* getTempo (int index) const;
        juce::Array<TempoSetting*> getTempos() const;

        int getNumTimeSigs() const;
        TimeSigSetting* getTimeSig (int index) const;
        juce::Array<TimeSigSetting*> getTimeSigs() const;

        //==============================================================================
        /** The last tempo that starts at or before the time; the first when all start later.
            Needs a state. */
        TempoSetting& getTempoAt (core::TimePosition);

        /** The tempo of the section at the time; the first section's for earlier times. */
        double getBpmAt (core::TimePosition);

        /** -1 when the tempo is not in the list. */
        int indexOfTempo (const TempoSetting*) const;

        /** The first tempo that starts at or after the time; the number of tempos when none does. */
        int indexOfTempoFrom (core::TimePosition);

        /** The tempos whose start time lies in [start, end). */
        int countTemposInRange (core::TimeRange);

        core::BeatPosition toBeats (core::TimePosition);
        core::BeatRange toBeats (core::TimeRange);
        core::BeatPosition toBeats (BarBeatPosition);
        core::TimePosition toTime (core::BeatPosition);
        core::TimeRange toTime (core::BeatRange);

        //==============================================================================
        // The time-based time-signature queries read the start times as the last rebuild left
        // them: they don't complete a pending rebuild.

        /** The last time signature that starts at or before the time; the first when all start
            later. Needs a state. */
        TimeSigSetting& getTimeSigAt (core::TimePosition) const;

        /** The last time signature that starts at or before the beat; the first when all start
            later; null when there is none. */
        TimeSigSetting* getTimeSigAtBeat (core::BeatPosition) const;

        /** The index of the last time signature that starts at or before the time; 0 when none does. */
        int indexOfTimeSigAt (core::TimePosition) const;

        /** -1 when the time signature is not in the list. */
        int indexOfTimeSig (const TimeSigSetting*) const;

        bool isTripletsAtTime (core::TimePosition) const;

        //==============================================================================
        /** Adds a tempo on the whole beat nearest the time, with the tempo there and curve 1. */
        TempoSetting::Ptr insertTempoAt (core::TimePosition, juce::UndoManager*);

        /** Adds a tempo with the values as given, after the tempo in effect at the beat, and
            returns it. */
        TempoSetting::Ptr insertTempo (core::BeatPosition, double bpm, float curve, juce::UndoManager*);

        /** Removes a tempo other than the first. */
        void removeTempo (int index, bool remapEditPositions);

        /** Removes every tempo but the first whose start time lies in [start, end). */
        void removeTemposBetween (core::TimeRange, bool remapEditPositions);

        /** Moves a tempo other than the first by a number of beats, no further than its
            neighbours (134217727 beats when it is the last). */
        void moveTempoStart (int index, core::BeatDuration, bool snapToBeat);

        /** Removes a stretch of time: the changes inside it go, the later ones move earlier. */
        void deleteRange (core::TimeRange);

        /** Adds a copy of the time signature in effect on the whole beat nearest the time; when
            one already starts on that beat, returns it and adds nothing. */
        TimeSigSetting::Ptr insertTimeSig (core::TimePosition, juce::UndoManager*);

        /** Removes every time signature but the first whose start time lies in [start, end). */
        void removeTimeSigsBetween (core::TimeRange);

        /** Moves a time signature other than the first by a number of beats, keeping it at least
            one beat after the previous one and one before the next. */
        void moveTimeSigStart (int index, core::BeatDuration, bool snapToBeat);

        //==============================================================================
        /** Rebuilds the section table now. */
        void rebuildSections();

        /** Completes a pending rebuild of the table at once. Does nothing off the message
            thread, where the current table serves. */
        void flushPendingUpdates();

        /** The current section table, for conversions and cursors. The object stays the same
            for the sequence's life; its contents are replaced by each rebuild. On the message
            thread call flushPendingUpdates() first; other threads read it only inside the audio
            callback or while holding the device manager's audio-callback lock. */
        const TempoSections& getTempoSections() const noexcept { return sections; }

        juce::String getSelectableDescription() override;

    private:
        template <typename SettingType>
        class TempoAndTimeSigListBase;
        class TempoSettingList;
        class TimeSigList;

        juce::ValueTree state;
        std::unique_ptr<TempoSettingList> tempos;
        std::unique_ptr<TimeSigList> timeSigs;
        TempoSections sections;

        bool isMessageThread() const;
        void handleAsyncUpdate() override;

        TempoSequence (const TempoSequence&) = delete;
        TempoSequence& operator= (const TempoSequence&) = delete;
    };
} // namespace ostrel::engine
