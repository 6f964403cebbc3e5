#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class MidiClip;

    /** A typed view of one "NOTE" element of a MIDI list's sequence: positions in beats from the
        start of the sequence. The list keeps the cached fields in step with the element; every
        setter writes the element through the undo manager it is given (which may be null).
        Message thread only.
    */
    class MidiNote
    {
    public:
        /** Reads the element at once. */
        explicit MidiNote (const juce::ValueTree&);

        /** A new "NOTE" with "p", "b", "l", "v" and "c"; a length not above 0 is stored as 0. */
        static juce::ValueTree createNoteValueTree (int noteNumber, double startBeat, double lengthInBeats, int velocity, int colourIndex);

        /** Reads the cached fields from the element (numbers clamped to 0..127, length not below 0). */
        void updatePropertiesFromState();

        //==============================================================================
        core::BeatPosition getStartBeat() const noexcept { return core::BeatPosition::fromBeats (startBeat); }
        core::BeatDuration getLengthBeats() const noexcept { return core::BeatDuration::fromBeats (lengthInBeats); }
        core::BeatPosition getEndBeat() const noexcept { return core::BeatPosition::fromBeats (startBeat + lengthInBeats); }
        int getNoteNumber() const noexcept { return noteNumber; }
        int getVelocity() const noexcept { return velocity; }
        int getColour() const noexcept { return colour; }
        bool isMute() const noexcept { return mute; }

        //==============================================================================
        /** The start is kept at 0 or later; a length not above 0 becomes 1/960 beat. Only what
            differs is written. */
        void setStartAndLength (double startBeat, double lengthInBeats, juce::UndoManager*);

        /** Each is limited to 0..127 and written only when it differs. */
        void setNoteNumber (int, juce::UndoManager*);
        void setVelocity (int, juce::UndoManager*);
        void setColour (int, juce::UndoManager*);

        void setMute (bool, juce::UndoManager*);

        //==============================================================================
        // Positions in a clip: the clip's quantisation moves the start, the length stays.

        /** The quantised start, in beats from the start of the sequence. */
        double getQuantisedStartBeat (const MidiClip&) const;
        double getQuantisedEndBeat (const MidiClip&) const;

        core::TimePosition getEditStartTime (const MidiClip&) const;
        core::TimePosition getEditEndTime (const MidiClip&) const;

        /** The note's times in the edit, counting the sequence from the clip's loop start. */
        core::TimeRange getEditTimeRange (const MidiClip&) const;

        //==============================================================================
        juce::ValueTree state;

    private:
        double startBeat = 0.0, lengthInBeats = 0.0;
        juce::uint8 noteNumber = 0, velocity = 0, colour = 0;
        bool mute = false;

        JUCE_DECLARE_NON_COPYABLE (MidiNote)
    };
} // namespace ostrel::engine
