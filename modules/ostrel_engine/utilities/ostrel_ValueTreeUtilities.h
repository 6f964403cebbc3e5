#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    /** Makes the destination a copy of the source's contents. A destination that sits in a tree
        keeps its place: its properties are replaced by the source's (removed when the source is
        invalid) and its children by deep copies of the source's children, through the undo
        manager. Any other destination becomes a deep copy of the source. Returns the destination. */
    juce::ValueTree& copyTreeContentsInto (juce::ValueTree& destination, const juce::ValueTree& source, juce::UndoManager*);
} // namespace ostrel::engine
