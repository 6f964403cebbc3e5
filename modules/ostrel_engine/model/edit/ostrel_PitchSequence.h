#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;

    /** The key changes of an edit, kept in its "PITCHSEQUENCE" element. */
    class PitchSequence
    {
    public:
        PitchSequence();
        ~PitchSequence();

        /** Binds the sequence to the edit and its "PITCHSEQUENCE" element. */
        void initialise (Edit&, const juce::ValueTree&);

        /** The edit, once initialised. */
        Edit* getEdit() const noexcept { return edit; }

        juce::ValueTree state;

    private:
        Edit* edit = nullptr;

        JUCE_DECLARE_NON_COPYABLE (PitchSequence)
    };
} // namespace ostrel::engine
