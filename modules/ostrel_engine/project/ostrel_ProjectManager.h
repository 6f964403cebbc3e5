#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Engine;
    class Project;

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

        /** The project with that number: one already loaded, else the first listed project
            that has it (every listed project passed on the way is loaded). Null when none. */
        juce::ReferenceCountedObjectPtr<Project> getProject (int projectID);

        /** Every project of the folder tree, each entry before the entries below it, loading
            each one. Files that are missing or not valid projects are passed over. */
        juce::ReferenceCountedArray<Project> getAllProjects();

        Engine& engine;

    private:
        juce::ValueTree folders;
        juce::CriticalSection lock;

        void ensureUIDs (juce::ValueTree);

        juce::ReferenceCountedObjectPtr<Project> getProjectForEntry (juce::ValueTree entry, bool loadIfNeeded);
        juce::ReferenceCountedObjectPtr<Project> findProjectWithId (const juce::ValueTree& folder, int projectID);
        void getProjectsInFolder (juce::ReferenceCountedArray<Project>&, const juce::ValueTree& folder);

        JUCE_DECLARE_NON_COPYABLE (ProjectManager)
    };
} // namespace ostrel::engine
