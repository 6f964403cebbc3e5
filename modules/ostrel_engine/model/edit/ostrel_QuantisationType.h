#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace juce
{
    class MidiMessageSequence;
}

namespace ostrel::engine
{
    class Edit;

    /** A quantisation setting, kept in a "QUANTISATION" element: a grid given as a fraction of
        a beat ("type", one of the names of getAvailableQuantiseTypes(); empty for none), a
        strength ("amount", 0 to 1) and whether note-offs move too ("quantiseNoteOffs").

        Follows its element: an undo or redo of "type" changes the grid at once. Message thread only.
    */
    class QuantisationType : private juce::ValueTree::Listener
    {
    public:
        /** A new element of its own, without undo. */
        QuantisationType();

        /** Works on the element, recording changes in the undo manager when one is given. */
        QuantisationType (const juce::ValueTree&, juce::UndoManager*);

        /** Works on a copy of the other's element, without undo. */
        QuantisationType (const QuantisationType&);

        ~QuantisationType() override;

        QuantisationType& operator= (const QuantisationType&) = delete;

        //==============================================================================
        /** The name of the grid, translated for display when asked; empty for an unknown row. */
        juce::String getTypeName (bool translated) const;

        /** The 13 grid names, "(none)" first, then "1/64 beat" up to "1 beat". */
        static juce::StringArray getAvailableQuantiseTypes (bool translated);

        /** Stores the strength, limited to 0..1. */
        void setAmount (float);

        /** The beat moved onto the grid: adjustment 0.5 rounds to the nearest line. A strength
            below 1 moves it only part of the way. */
        core::BeatPosition roundBeat (core::BeatPosition, double adjustment) const;

        /** The time moved onto the grid of beats of the edit's tempo sequence: adjustment
            0.4999999999 rounds to the nearest line (halves go down), 0.9999999999 up. */
        core::TimePosition roundTime (core::TimePosition, double adjustment, const Edit&) const;

        /** Quantises the sequence in place, whose times are relative to the offset: note-ons to
            the nearest line; note-offs up to a line (at least the line after their note-on), or,
            while note-offs are not quantised, by as much as their note-on moved. */
        void quantiseSequence (juce::MidiMessageSequence&, const Edit&, core::TimePosition offset) const;

        int getTypeIndex() const noexcept { return typeIndex; }
        double getFractionOfBeat() const noexcept { return fractionOfBeat; }

        //==============================================================================
        juce::ValueTree state;
        juce::CachedValue<juce::String> type;
        juce::CachedValue<float> amount;
        juce::CachedValue<bool> quantiseNoteOffs;

    private:
        int typeIndex = 0;
        double fractionOfBeat = 0.0;

        void bind (juce::UndoManager*);
        void updateType();

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    };
} // namespace ostrel::engine
