#include "ostrel_Project.h"

#include <cstring>

namespace ostrel::engine
{
    namespace
    {
        constexpr int maxNumIndexEntries = 20000;
    }

    Project::Project (Engine& e, ProjectManager& pm, const juce::File& f)
        : engine (e)
        , projectManager (pm)
        , file (f)
    {
        load();
    }

    Project::~Project()
    {
        notifyListenersOfDeletion();
    }

    void Project::load()
    {
        const juce::ScopedLock sl (objectLock);

        readOnly = ! file.hasWriteAccess() || file.isDirectory();
        projectId = 0;
        objects.clearQuick();
        stream.reset();
        hasChanged = false;

        if (file.getSize() <= 0)
            return;

        juce::FileInputStream in (file);

        if (! in.openedOk() || ! readProjectHeader (in))
        {
            projectId = 0;
            objects.clearQuick();
        }
    }

    bool Project::readProjectHeader (juce::InputStream& in)
    {
        const auto totalLength = in.getTotalLength();

        char magic[4] {};

        if (totalLength < 16 || in.read (magic, 4) != 4 || std::memcmp (magic, "ZQ01", 4) != 0)
            return false;

        projectId = in.readInt();
        indexOffset = in.readInt();
        searchIndexOffset = in.readInt();

        if (indexOffset < 1 || searchIndexOffset < 1 || indexOffset + (juce::int64) 4 > totalLength)
            return false;

        if (! in.setPosition (indexOffset))
            return false;

        const auto numEntries = in.readInt();

        if (numEntries < 0 || in.getPosition() + (juce::int64) numEntries * 8 > totalLength)
            return false;

        // An index this large is not read: the project then has no items.
        if (numEntries >= maxNumIndexEntries)
            return true;

        for (int i = 0; i < numEntries; ++i)
        {
            ObjectInfo info;
            info.itemID = in.readInt();
            info.fileOffset = in.readInt();

            if (info.fileOffset > 0 && info.itemID != 0)
                objects.add (info);
        }

        return true;
    }

    int Project::getNumProjectItems() const
    {
        const juce::ScopedLock sl (objectLock);
        return objects.size();
    }

    juce::Array<ProjectItemID> Project::getAllItemIDs() const
    {
        const juce::ScopedLock sl (objectLock);
        juce::Array<ProjectItemID> ids;
        ids.ensureStorageAllocated (objects.size());

        for (auto& o : objects)
            ids.add (ProjectItemID (projectId, o.itemID));

        return ids;
    }

    int Project::getIndexOf (ProjectItemID id) const
    {
        const juce::ScopedLock sl (objectLock);

        if (id.getProjectID() != projectId)
            return -1;

        // When two entries share an item number the later one is found.
        for (int i = objects.size(); --i >= 0;)
            if (objects.getReference (i).itemID == id.getItemID())
                return i;

        return -1;
    }

    //==============================================================================
    juce::InputStream* Project::getInputStream()
    {
        if (stream == nullptr && file.getSize() > 0)
        {
            auto in = std::make_unique<juce::FileInputStream> (file);

            if (in->openedOk())
                stream = std::make_unique<juce::BufferedInputStream> (in.release(), 16384, true);
        }

        return stream.get();
    }

    bool Project::loadProjectItem (ObjectInfo& info)
    {
        if (info.fileOffset <= 0)
            return false;

        auto* in = getInputStream();

        if (in == nullptr || info.fileOffset >= in->getTotalLength() || ! in->setPosition (info.fileOffset))
            return false;

        info.item = new ProjectItem (engine, ProjectItemID (projectId, info.itemID), *in);
        return true;
    }

    ProjectItem::Ptr Project::getProjectItemAt (int index)
    {
        const juce::ScopedLock sl (objectLock);

        if (! juce::isPositiveAndBelow (index, objects.size()))
            return {};

        auto& info = objects.getReference (index);

        if (info.item == nullptr)
            loadProjectItem (info);

        return info.item;
    }

    ProjectItem::Ptr Project::getProjectItemForID (ProjectItemID id)
    {
        const juce::ScopedLock sl (objectLock);
        return getProjectItemAt (getIndexOf (id));
    }

    ProjectItem::Ptr Project::getProjectItemForFile (const juce::File& f)
    {
        const juce::ScopedLock sl (objectLock);

        for (int i = 0; i < objects.size(); ++i)
            if (auto item = getProjectItemAt (i))
                if (item->isForFile (f))
                    return item;

        return {};
    }

    ProjectItem::Ptr Project::createNewItem (const juce::File& f, const juce::String& type, const juce::String& name, const juce::String& description, ProjectItem::Category category, bool putFirst)
    {
        if (! isValid() || isReadOnly())
            return {};

        if (auto existing = getProjectItemForFile (f))
            if (existing->getID().isValid() && existing->getType() == type)
                return existing;

        const auto id = ProjectItemID::createNewID (projectId);
        ProjectItem::Ptr item (new ProjectItem (engine, name, type, description, {}, category, 0.0, id));

        {
            const juce::ScopedLock sl (objectLock);
            objects.insert (putFirst ? 0 : -1, ObjectInfo { id.getItemID(), 0, item });
        }

        item->setSourceFile (f, 2);
        changed();
        return item;
    }

    void Project::changed()
    {
        hasChanged = true;
        Selectable::changed();
    }

    juce::String Project::getSelectableDescription()
    {
        return isReadOnly() ? TRANS ("Read-Only Project") : TRANS ("Project");
    }
} // namespace ostrel::engine
