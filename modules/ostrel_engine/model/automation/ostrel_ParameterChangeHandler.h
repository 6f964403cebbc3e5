#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Edit;

    /** One per edit: remembers what the user touched last while MIDI learn is on, and passes the
        parameter changes reported to it on to its listeners. */
    class ParameterChangeHandler
    {
    public:
        explicit ParameterChangeHandler (Edit&);
        ~ParameterChangeHandler();

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (ParameterChangeHandler)
    };
} // namespace ostrel::engine
