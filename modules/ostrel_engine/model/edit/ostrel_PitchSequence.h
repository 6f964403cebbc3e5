#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_PitchSetting.h>

namespace ostrel::engine
{
    class Edit;

    /** The key changes of an edit, kept in its "PITCHSEQUENCE" element in the order of their
        start beats.

        Once initialised the list is never empty and its first key change stays first. Any
        change of a key change (an attribute, an element added, removed or reordered) rebuilds the
        tempo sequence's section table asynchronously, except while the edit loads.
        Message thread only.
    */
    class PitchSequence
    {
    public:
        PitchSequence();
        ~PitchSequence();

        /** Binds the sequence to the edit and its "PITCHSEQUENCE" element; adds a key change at
            beat 0 with pitch 60 when there is none, then sorts the children. */
        void initialise (Edit&, const juce::ValueTree&);

        /** Replaces the properties and children of the state by copies of the other's (no undo). */
        void copyFrom (const PitchSequence&);

        /** The edit, once initialised. */
        Edit* getEdit() const noexcept { return edit; }

        //==============================================================================
        int getNumPitches() const;
        PitchSetting* getPitch (int index) const;
        juce::Array<PitchSetting*> getPitches() const;

        /** -1 when the setting is not in the list. */
        int indexOfPitch (const PitchSetting*) const;

        /** The last key change from the second on that starts at or before the time; otherwise
            the first; null for an empty list. */
        PitchSetting* getPitchAt (core::TimePosition) const;

        /** The same by start beat. */
        PitchSetting* getPitchAtBeat (core::BeatPosition) const;

        //==============================================================================
        /** Adds a key change at the beat of the time, with the root of the key in effect there. */
        PitchSetting::Ptr insertPitch (core::TimePosition);

        /** Adds a key change after the one in effect at the beat; a negative pitch copies that
            one's root. On a beat that already has a key change nothing is added: that key
            change's pitch becomes the given one (at most 127) unless it is negative, and it is
            returned. */
        PitchSetting::Ptr insertPitch (core::BeatPosition, int pitch);

        /** Moves a key change other than the first by a number of beats, within 0 to 10^10
            beats, rounded to the nearest beat when snapping; then sorts the key changes. */
        void movePitchStart (PitchSetting&, core::BeatDuration delta, bool snapToBeat);

        /** A stable sort of the key changes by start beat, each move through the undo manager. */
        void sortEvents (juce::UndoManager*);

        //==============================================================================
        /** Runs a pending rebuild of the tempo sequence's section table now. */
        void flushPendingRebuild();

        /** Drops a pending rebuild (the tempo sequence is rebuilding anyway). */
        void cancelPendingRebuild();

        /** The "PITCHSEQUENCE" element. */
        juce::ValueTree state;

    private:
        class PitchList;
        std::unique_ptr<PitchList> list;
        Edit* edit = nullptr;

        JUCE_DECLARE_NON_COPYABLE (PitchSequence)
    };
} // namespace ostrel::engine
