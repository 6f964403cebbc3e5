#pragma once

namespace juce
{
    class ValueTree;
    class XmlElement;
} // namespace juce

namespace ostrel::engine
{
    /** Brings the XML of an edit (or of a stored item such as a plugin or a track) written by
        older versions up to the layout the model reads today.

        Each step looks for one old form and leaves everything else alone, so a file in the
        current layout passes through almost unchanged. Nothing here fails: parts that are
        missing or malformed are skipped.
    */
    class OldEditConversion
    {
    public:
        /** Converts the element and everything in it, in place. */
        static void convert (juce::XmlElement& root);

        /** Converts a copy of a valid tree (through XML) and returns it; an invalid tree is
            returned as it came. */
        static juce::ValueTree convert (const juce::ValueTree&);

    private:
        static void convertMidiVersion (juce::XmlElement& root);
        static void convertLegacyIDs (juce::XmlElement& root);
    };
} // namespace ostrel::engine
