#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** Owns the engine's temporary folder: chooses it from the settings and clears out
        old and surplus files when the engine shuts down.
    */
    class TemporaryFileManager
    {
    public:
        explicit TemporaryFileManager (Engine&);
        ~TemporaryFileManager();

        const juce::File& getTempDirectory() const { return currentTempDir; }

        /** Makes a new folder current; true when it exists and can be written. */
        bool setTempDirectory (const juce::File&);
        void useDefaultTempDirectory();
        void updateTempDirectory();
        bool ensureTempDirectoryExists();

        /** Deletes old and surplus temporary files; run when the engine shuts down. */
        void cleanUp();

        /** Whether the clean-up deletes a file, given its name and age and whether space is short. */
        static bool isDueForDeletion (const juce::File&, bool spaceIsShort);

        Engine& engine;

    private:
        juce::File currentTempDir;

        juce::File getDefaultTempDirectory() const;

        JUCE_DECLARE_NON_COPYABLE (TemporaryFileManager)
    };
} // namespace ostrel::engine
