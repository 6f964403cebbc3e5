#include "ostrel_ProjectManager.h"

#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier rootID ("ROOT"), activeID ("ACTIVE"), libraryID ("LIBRARY"),
            uidID ("uid"), nameID ("name"), projectID ("project"), projectEntryID ("PROJECT"), fileID ("file");

        void moveChildrenToFront (juce::ValueTree source, juce::ValueTree destination)
        {
            for (int i = source.getNumChildren(); --i >= 0;)
            {
                auto child = source.getChild (i);
                source.removeChild (i, nullptr);
                destination.addChild (child, 0, nullptr);
            }
        }

        void removeProjectReferences (juce::ValueTree tree)
        {
            tree.removeProperty (projectID, nullptr);

            for (auto child : tree)
                removeProjectReferences (child);
        }
    } // namespace

    ProjectManager::ProjectManager (Engine& e)
        : engine (e)
        , folders (rootID)
    {
    }

    ProjectManager::~ProjectManager()
    {
        const juce::ScopedLock sl (lock);
        folders = {};
    }

    void ProjectManager::initialise()
    {
        loadList();
    }

    juce::ValueTree ProjectManager::getFolders() const
    {
        return folders;
    }

    void ProjectManager::loadList()
    {
        const juce::ScopedLock sl (lock);
        auto& storage = engine.getPropertyStorage();

        folders = {};
        auto xml = storage.getXmlProperty (SettingID::projectList);
        const bool hadList = xml != nullptr;

        if (hadList)
            folders = juce::ValueTree::fromXml (*xml);

        if (! folders.isValid() || ! folders.hasType (rootID))
            folders = juce::ValueTree (rootID);

        if (! folders.getChildWithName (libraryID).isValid())
            folders.addChild (juce::ValueTree (libraryID), -1, nullptr);

        if (! folders.getChildWithName (activeID).isValid())
            folders.addChild (juce::ValueTree (activeID), 0, nullptr);

        if (! hadList)
        {
            if (auto oldXml = storage.getXmlProperty (SettingID::projects))
            {
                auto old = juce::ValueTree::fromXml (*oldXml);
                moveChildrenToFront (old.getChildWithProperty (nameID, "Library Projects"), folders.getChildWithName (libraryID));
                moveChildrenToFront (old.getChildWithProperty (nameID, "Active Projects"), folders.getChildWithName (activeID));
            }
        }

        ensureUIDs (folders);
    }

    void ProjectManager::saveList()
    {
        const juce::ScopedLock sl (lock);

        auto copy = folders.createCopy();
        removeProjectReferences (copy);

        if (auto xml = copy.createXml())
            engine.getPropertyStorage().setXmlProperty (SettingID::projectList, *xml);
    }

    Project::Ptr ProjectManager::getProject (int id)
    {
        const juce::ScopedLock sl (lock);
        return findProjectWithId (folders, id);
    }

    ProjectItem::Ptr ProjectManager::getProjectItem (ProjectItemID id)
    {
        // No valid project has the number 0: edits made outside projects use it.
        if (id.getProjectID() == 0)
            return {};

        if (auto project = getProject (id.getProjectID()))
            return project->getProjectItemForID (id);

        return {};
    }

    juce::ValueTree loadEditFromProjectManager (ProjectManager& manager, ProjectItemID id)
    {
        if (auto item = manager.getProjectItem (id))
            return loadEditFromFile (manager.engine, item->getSourceFile(), id);

        return {};
    }

    juce::ReferenceCountedArray<Project> ProjectManager::getAllProjects()
    {
        const juce::ScopedLock sl (lock);
        juce::ReferenceCountedArray<Project> projects;
        getProjectsInFolder (projects, folders);
        return projects;
    }

    Project::Ptr ProjectManager::getProjectForEntry (juce::ValueTree entry, bool loadIfNeeded)
    {
        if (auto* loaded = dynamic_cast<Project*> (entry[projectID].getObject()))
            return loaded;

        if (! loadIfNeeded || ! entry.hasType (projectEntryID))
            return {};

        const auto path = entry[fileID].toString();

        if (! juce::File::isAbsolutePath (path))
            return {};

        const juce::File file (path);

        if (! file.existsAsFile())
            return {};

        Project::Ptr project (new Project (engine, *this, file));

        if (! project->isValid())
            return {};

        entry.setProperty (projectID, juce::var (project.get()), nullptr);
        return project;
    }

    Project::Ptr ProjectManager::findProjectWithId (const juce::ValueTree& folder, int id)
    {
        for (auto entry : folder)
        {
            if (auto project = getProjectForEntry (entry, true))
                if (project->getProjectID() == id)
                    return project;

            if (auto project = findProjectWithId (entry, id))
                return project;
        }

        return {};
    }

    void ProjectManager::getProjectsInFolder (juce::ReferenceCountedArray<Project>& projects, const juce::ValueTree& folder)
    {
        for (auto entry : folder)
        {
            if (auto project = getProjectForEntry (entry, true))
                projects.add (project);

            getProjectsInFolder (projects, entry);
        }
    }

    void ProjectManager::ensureUIDs (juce::ValueTree tree)
    {
        static juce::Random random;

        if (! tree.hasProperty (uidID))
            tree.setProperty (uidID, juce::String::toHexString ((int) random.nextInt()), nullptr);

        for (auto child : tree)
            ensureUIDs (child);
    }
} // namespace ostrel::engine
