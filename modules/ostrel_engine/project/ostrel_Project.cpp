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

    Project::~Project() = default;

    void Project::load()
    {
        const juce::ScopedLock sl (objectLock);

        readOnly = ! file.hasWriteAccess() || file.isDirectory();
        projectId = 0;
        objects.clearQuick();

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
} // namespace ostrel::engine
