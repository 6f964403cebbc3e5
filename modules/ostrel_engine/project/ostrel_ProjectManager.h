#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's owner of projects: the user's project lists as a tree of folders that
        survives restarts in the setting "projectList".
    */
    class ProjectManager
    {
    public:
        explicit ProjectManager (Engine&);
        ~ProjectManager();

        /** Reads the project lists from the settings. */
        void initialise();

        void loadList();
        void saveList();

        /** The folder tree: a "ROOT" with one "ACTIVE" and one "LIBRARY" folder. */
        juce::ValueTree getFolders() const;

        Engine& engine;

    private:
        juce::ValueTree folders;
        juce::CriticalSection lock;

        void ensureUIDs (juce::ValueTree);

        JUCE_DECLARE_NON_COPYABLE (ProjectManager)
    };
} // namespace ostrel::engine
