#pragma once

#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class Edit;

    /** The edit's table of MIDI-controller-to-parameter mappings, stored in its
        "CONTROLLERMAPPINGS" element. A new table is empty. */
    class ParameterControlMappings : public juce::ChangeBroadcaster
    {
    public:
        explicit ParameterControlMappings (Edit&);
        ~ParameterControlMappings() override;

        /** Replaces the table by the rows stored in the edit. */
        void readFromEdit();

        /** Finds the parameters of rows whose parameter left the edit again by their full name. */
        void rebindMissingParameters();

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (ParameterControlMappings)
    };
} // namespace ostrel::engine
