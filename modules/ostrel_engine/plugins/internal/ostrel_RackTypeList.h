#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;

    /** The rack types of an edit, kept in its "RACKS" element. */
    class RackTypeList
    {
    public:
        explicit RackTypeList (Edit&);
        ~RackTypeList();

        /** Binds the list to the edit's "RACKS" element. */
        void initialise (const juce::ValueTree& racks);

        Edit& edit;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (RackTypeList)
    };
} // namespace ostrel::engine
