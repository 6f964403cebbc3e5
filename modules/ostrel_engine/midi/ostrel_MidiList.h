#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/midi/ostrel_MidiChannel.h>

namespace juce
{
    class MidiMessage;
    class MidiMessageSequence;
}

namespace ostrel::engine
{
    class Edit;
    class MidiNote;
    class MidiControllerEvent;
    class MidiSysexEvent;

    /** The notes, controllers and system-exclusive events of one take of a MIDI clip.

        Its only storage is a "SEQUENCE" element whose "NOTE", "CONTROL" and "SYSEX" children the
        list follows with one event object each; the events are handed out sorted by position
        (beats from the start of the sequence), sorted again lazily after a change. Every change
        goes through the tree with the caller's undo manager (null: not recorded for undo).
        Changes happen on the message thread; the sorted arrays may be read from other threads
        while the message thread is not changing the list.
    */
    class MidiList
    {
    public:
        /** The unit of the time stamps of a playback sequence. */
        enum class TimeBase
        {
            seconds,
            beats,
            beatsRaw
        };

        /** A list over a new "SEQUENCE" of its own ("ver" 1, no channel). */
        MidiList();

        /** A list over the given "SEQUENCE", shared: its text attributes become numbers once,
            and "ver" is set to 1 through the undo manager. */
        MidiList (const juce::ValueTree&, juce::UndoManager*);

        ~MidiList();

        /** A new "SEQUENCE" with "ver" 1 and "channelNumber" 1. */
        static juce::ValueTree createDefaultState();

        /** Binds the channel and comp flag with the undo manager and makes the event lists anew. */
        void initialise (juce::UndoManager*);

        //==============================================================================
        /** The events in position order; valid until the next change of the list. */
        const juce::Array<MidiNote*>& getNotes() const;
        const juce::Array<MidiControllerEvent*>& getControllerEvents() const;
        const juce::Array<MidiSysexEvent*>& getSysexEvents() const;

        /** The note whose element is the tree, or null. */
        MidiNote* getNoteFor (const juce::ValueTree&) const;

        /** The smallest of 172800 and the first position of each kind of event. */
        double getFirstBeat() const;

        /** The largest of 0, the end of the note that starts last, and the last position of the
            controller and system-exclusive events. */
        double getLastBeat() const;

        MidiChannel getMidiChannel() const { return midiChannel.get(); }
        void setMidiChannel (MidiChannel newChannel) { midiChannel = newChannel; }

        //==============================================================================
        // Each add appends the new element to the sequence and returns its event (or null).

        MidiNote* addNote (int noteNumber, double startBeat, double lengthInBeats, int velocity, int colourIndex, juce::UndoManager*);

        /** Adds a deep copy of the note's element, its expression included. */
        MidiNote* addNote (const MidiNote&, juce::UndoManager*);

        MidiControllerEvent* addControllerEvent (double beat, int controllerType, int controllerValue, juce::UndoManager*);
        MidiControllerEvent* addControllerEvent (double beat, int controllerType, int controllerValue, int metadata, juce::UndoManager*);
        MidiControllerEvent* addControllerEvent (const MidiControllerEvent&, juce::UndoManager*);

        MidiSysexEvent* addSysExEvent (const juce::MidiMessage&, double beat, juce::UndoManager*);

        void removeAllNotes (juce::UndoManager*);
        void removeAllControllers (juce::UndoManager*);
        void removeAllSysexes (juce::UndoManager*);

        /** Removes every child of the sequence; its attributes stay. */
        void clear (juce::UndoManager*);

        //==============================================================================
        /** Moves every event by the delta, none before 0; nothing for a delta of 0. */
        void moveAllBeatPositions (double deltaBeats, juce::UndoManager*);

        /** Removes what lies outside the range and cuts the notes that cross its edges; a note
            within 0.0001 beat of the outside counts as outside. */
        void trimOutside (double firstBeat, double lastBeat, juce::UndoManager*);

        /** Makes this list's tree equal to the other's, without undo. */
        void copyFrom (const MidiList&);

        /** Appends copies of all the other list's children, in order. */
        void addFrom (const MidiList&, juce::UndoManager*);

        /** Appends the sequence's SysEx events and the events on this list's channel (paired
            note-ons become notes) and names the list after what it met. With an edit, the time
            stamps are edit seconds, placed in beats from the offset; without one they are beats
            as they stand. Nothing is cleared first. */
        void importMidiSequence (const juce::MidiMessageSequence&, Edit*, double editTimeOffsetSeconds, juce::UndoManager*);

        //==============================================================================
        juce::ValueTree state;

        juce::String importedName, importedFileName;

        template <typename EventType>
        class EventList;

    private:
        juce::CachedValue<MidiChannel> midiChannel;
        juce::CachedValue<bool> isComp;

        std::unique_ptr<EventList<MidiNote>> noteList;
        std::unique_ptr<EventList<MidiControllerEvent>> controllerList;
        std::unique_ptr<EventList<MidiSysexEvent>> sysexList;

        void convertPropertyTypes();
        void removeChildrenOfType (const juce::Identifier&, juce::UndoManager*);

        JUCE_DECLARE_NON_COPYABLE (MidiList)
    };
} // namespace ostrel::engine
