#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace ostrel::engine
{
    /** Makes the destination a copy of the source's contents. A destination that sits in a tree
        keeps its place: its properties are replaced by the source's (removed when the source is
        invalid) and its children by deep copies of the source's children, through the undo
        manager. Any other destination becomes a deep copy of the source. Returns the destination. */
    juce::ValueTree& copyTreeContentsInto (juce::ValueTree& destination, const juce::ValueTree& source, juce::UndoManager*);

    //==============================================================================
    /** The deepest nesting of elements (and of arrays inside property values) that the readers
        below accept. */
    constexpr int maxStoredTreeDepth = 512;

    /** Reads a tree written in the GUI framework's binary value-tree form
        (juce::ValueTree::writeToStream), checking everything against the data before it is used:
        names and strings must end inside the data and be valid UTF-8, every count and length must
        fit in the bytes that remain, values must have the size of their type, and elements may
        nest at most maxStoredTreeDepth deep. Bytes after the root element are ignored.

        Damaged data gives an invalid tree, with the reason in errorMessage when one is given. */
    juce::ValueTree readValueTreeFromData (const void* data, size_t numBytes, juce::String* errorMessage = nullptr);

    /** Parses an XML document after checking that its elements nest at most maxStoredTreeDepth
        deep (the parser itself recurses once per level). Null when the text is not such a
        document. */
    std::unique_ptr<juce::XmlElement> parseXmlWithLimitedDepth (const juce::String& text);
} // namespace ostrel::engine
