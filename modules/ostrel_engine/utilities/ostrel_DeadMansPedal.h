#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class PropertyStorage;

    /** A marker file left while an operation that may kill the whole process runs.

        The message is written when the pedal is made and the file is deleted when it goes,
        so a file that survives tells the next run what went wrong last time.
    */
    class DeadMansPedal
    {
    public:
        /** Writes the message to the file, replacing any content ("\r\n" line ends, no byte-order mark). */
        DeadMansPedal (const juce::File&, const juce::String& message);

        /** Deletes the file. */
        ~DeadMansPedal();

    private:
        juce::File file;

        JUCE_DECLARE_NON_COPYABLE (DeadMansPedal)
    };

    /** The file "deadMansPedal" in the preferences folder. */
    juce::File getDeadMansPedalFile (PropertyStorage&);

    /** The message a pedal left behind, or an empty text. A non-empty message is logged and its
        file deleted; an empty file is left alone. */
    juce::String getDeadMansPedalMessage (PropertyStorage&);
} // namespace ostrel::engine
