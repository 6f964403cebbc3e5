#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;

    /** The comp groups of an edit, kept in its "TRACKCOMPS" element. */
    class TrackCompManager
    {
    public:
        explicit TrackCompManager (Edit&);
        ~TrackCompManager();

        /** Binds the manager to the edit's "TRACKCOMPS" element. */
        void initialise (const juce::ValueTree& trackComps);

        Edit& edit;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (TrackCompManager)
    };
} // namespace ostrel::engine
