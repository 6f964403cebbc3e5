#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    /** A typed view of one "SYSEX" element of a MIDI list's sequence: the message's bytes
        ("data", lower-case hexadecimal) and its position in beats ("time"), which is also the
        message's time stamp. Message thread only.
    */
    class MidiSysexEvent
    {
    public:
        /** Starts from an empty system-exclusive message at 0, then reads the element. */
        explicit MidiSysexEvent (const juce::ValueTree&);

        /** A new "SYSEX" holding the message's bytes at the beat (not clamped). */
        static juce::ValueTree createSysexValueTree (const juce::MidiMessage&, double beat);

        /** Reads "time" and "data"; data that decodes to no bytes keeps the old bytes. */
        void updateMessage();

        const juce::MidiMessage& getMessage() const noexcept { return message; }
        core::BeatPosition getBeatPosition() const noexcept { return core::BeatPosition::fromBeats (message.getTimeStamp()); }

        /** Writes "time", 0 when the beat is not above 0 (always, even when unchanged). */
        void setBeatPosition (double beat, juce::UndoManager*);

        juce::ValueTree state;

    private:
        juce::MidiMessage message;

        JUCE_DECLARE_NON_COPYABLE (MidiSysexEvent)
    };
} // namespace ostrel::engine
