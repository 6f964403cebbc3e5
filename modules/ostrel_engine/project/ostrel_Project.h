#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class Engine;
    class ProjectManager;

    /** A project file and the index of its items.

        Opening a project reads only its header and its item index.
    */
    class Project : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Project>;

        /** Opens the project file; a missing, empty or damaged file gives an invalid project (id 0). */
        Project (Engine&, ProjectManager&, const juce::File&);
        ~Project() override;

        /** Reads the header and the item index of the file. */
        void load();

        int getProjectID() const noexcept { return projectId; }
        const juce::File& getProjectFile() const noexcept { return file; }
        bool isValid() const noexcept { return projectId != 0; }
        bool isReadOnly() const noexcept { return readOnly; }
        int getNumProjectItems() const;

        /** The identifiers of every item, in index order. */
        juce::Array<ProjectItemID> getAllItemIDs() const;

        /** The position of the item, or -1 when the identifier names another project or no item here. */
        int getIndexOf (ProjectItemID) const;

        Engine& engine;
        ProjectManager& projectManager;

    private:
        struct ObjectInfo
        {
            int itemID = 0;
            int fileOffset = 0;
            ProjectItem::Ptr item;
        };

        juce::File file;
        int projectId = 0;
        juce::CriticalSection objectLock;
        juce::Array<ObjectInfo> objects;
        int indexOffset = 0, searchIndexOffset = 0;
        bool readOnly = false;

        bool readProjectHeader (juce::InputStream&);

        JUCE_DECLARE_NON_COPYABLE (Project)
    };
} // namespace ostrel::engine
