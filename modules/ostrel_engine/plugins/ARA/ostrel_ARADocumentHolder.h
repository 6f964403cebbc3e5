#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;

    /** Holds the edit's ARA document and its archived state, the edit's "ARADOCUMENT" element.
        ARA hosting is not available on this platform, so no document is ever made here.
    */
    class ARADocumentHolder
    {
    public:
        ARADocumentHolder (Edit&, const juce::ValueTree& araDocumentState);
        ~ARADocumentHolder();

        Edit& edit;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (ARADocumentHolder)
    };
} // namespace ostrel::engine
