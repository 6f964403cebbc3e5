#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class Engine;
    class Project;
    class ProjectItem;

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

        /** The item of the project that the identifier's project number names; null when the
            project or the item is missing. */
        juce::ReferenceCountedObjectPtr<ProjectItem> getProjectItem (ProjectItemID);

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

    /** The stored state of the edit of a project item, read from the item's file (loadEditFromFile);
        an invalid tree when the project or the item is missing. */
    juce::ValueTree loadEditFromProjectManager (ProjectManager&, ProjectItemID);
} // namespace ostrel::engine
