#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    /** A typed view of one "CONTROL" element of a MIDI list's sequence: a controller, program,
        pressure or pitch-wheel value at a beat from the start of the sequence. Values are on a
        14-bit scale. Message thread only.
    */
    class MidiControllerEvent
    {
    public:
        /** Reads the element at once. */
        explicit MidiControllerEvent (const juce::ValueTree&);

        /** A new "CONTROL" with "b", "type" and "val", nothing clamped. */
        static juce::ValueTree createControllerEvent (double beat, int controllerType, int controllerValue);

        /** The same with "metadata". */
        static juce::ValueTree createControllerEvent (double beat, int controllerType, int controllerValue, int metadata);

        void updatePropertiesFromState();

        core::BeatPosition getBeatPosition() const noexcept { return core::BeatPosition::fromBeats (beatNumber); }
        int getType() const noexcept { return type; }
        int getControllerValue() const noexcept { return value; }
        int getMetadata() const noexcept { return metadata; }

        /** Kept at 0 or later; written only when it differs. */
        void setBeatPosition (double beat, juce::UndoManager*);

        /** Written only when they differ; not clamped. */
        void setType (int, juce::UndoManager*);
        void setControllerValue (int, juce::UndoManager*);

        juce::ValueTree state;

    private:
        double beatNumber = 0.0;
        int type = 0, value = 0, metadata = 0;

        JUCE_DECLARE_NON_COPYABLE (MidiControllerEvent)
    };
} // namespace ostrel::engine
