#pragma once

#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Engine;
    class ProjectManager;

    /** A project file and the index of its items.

        Opening a project reads only its header and its item index; each item's record is read
        from the file when the item is first asked for.
    */
    class Project : public juce::ReferenceCountedObject
        , public Selectable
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

        /** The item at the position, its record read when needed; null when the position is out
            of range or the record cannot be read. */
        ProjectItem::Ptr getProjectItemAt (int index);

        ProjectItem::Ptr getProjectItemForID (ProjectItemID);

        /** The first item, in index order, whose file is this file; null when none. */
        ProjectItem::Ptr getProjectItemForFile (const juce::File&);

        /** An item for the file: the existing one when an item of that type already has it,
            else a new one (first in the index when putFirst is set). Null when the project is
            not valid or is read-only. */
        ProjectItem::Ptr createNewItem (const juce::File&, const juce::String& type, const juce::String& name, const juce::String& description, ProjectItem::Category, bool putFirst);

        /** Marks the project as holding changes not yet in its file, and announces the change. */
        void changed() override;

        bool hasChangedSinceSaved() const noexcept { return hasChanged; }

        juce::String getSelectableDescription() override;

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
        std::unique_ptr<juce::InputStream> stream;
        juce::Array<ObjectInfo> objects;
        int indexOffset = 0, searchIndexOffset = 0;
        bool readOnly = false;
        std::atomic<bool> hasChanged { false };

        bool readProjectHeader (juce::InputStream&);
        juce::InputStream* getInputStream();
        bool loadProjectItem (ObjectInfo&);

        JUCE_DECLARE_NON_COPYABLE (Project)
    };
} // namespace ostrel::engine
