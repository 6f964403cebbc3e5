#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace ostrel::engine::test
{
    /** Writes a project file with the given id and item index (item number, record offset).
        No item records are written: opening a project reads only the header and the index. */
    inline void writeProjectFile (const juce::File& file, int projectId, const std::vector<std::pair<int, int>>& index, const char* magic = "ZQ01", int indexOffsetOverride = -1)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (projectId);
        const int indexOffset = 20;
        out.writeInt (indexOffsetOverride >= 0 ? indexOffsetOverride : indexOffset);
        out.writeInt (indexOffset + 4 + (int) index.size() * 8); // the search index follows
        out.writeInt (0);                                        // no properties

        out.writeInt ((int) index.size());

        for (auto [itemID, offset] : index)
        {
            out.writeInt (itemID);
            out.writeInt (offset);
        }

        out.writeInt (0); // no keywords
        file.getParentDirectory().createDirectory();
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    /** An index of items whose records nominally sit right after the header. */
    inline std::vector<std::pair<int, int>> itemsAt (std::initializer_list<int> itemIDs)
    {
        std::vector<std::pair<int, int>> index;

        for (auto id : itemIDs)
            index.push_back ({ id, 20 });

        return index;
    }

    /** A "projectList" tree listing the given project files in the active folder. */
    inline std::unique_ptr<juce::XmlElement> projectListFor (const juce::Array<juce::File>& files)
    {
        juce::ValueTree root ("ROOT"), active ("ACTIVE");
        root.addChild (active, -1, nullptr);
        root.addChild (juce::ValueTree ("LIBRARY"), -1, nullptr);

        for (auto& f : files)
            active.addChild (juce::ValueTree ("PROJECT", { { "file", f.getFullPathName() } }), -1, nullptr);

        return root.createXml();
    }
} // namespace ostrel::engine::test
