#include "ostrel_EditItemID.h"

#include <algorithm>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier idProperty ("id");
        const juce::Identifier groupIDProperty ("groupID");

        bool isIDOrGroupID (const juce::Identifier& name)
        {
            return name == idProperty || name == groupIDProperty;
        }

        bool isIDListProperty (const juce::Identifier& name)
        {
            static const juce::Identifier lists[] = { "hiddenClips", "lockedClips", "ghostTracks", "renderTracks" };
            return std::find (std::begin (lists), std::end (lists), name) != std::end (lists);
        }

        bool isReferenceProperty (const juce::String& elementType, const juce::Identifier& name)
        {
            static const juce::Identifier anywhere[] = { "currentAutoParamPluginID", "currentAutoParamTag", "targetID", "sourceTrack", "src", "dst", "pluginID", "rackType", "paramID" };

            if (std::find (std::begin (anywhere), std::end (anywhere), name) != std::end (anywhere))
                return true;

            if (name == juce::Identifier ("source"))
            {
                // On a clip, "source" names its source file, not an item.
                static const char* const clipTypes[] = { "AUDIOCLIP", "MIDICLIP", "MARKERCLIP", "STEPCLIP", "CHORDCLIP", "ARRANGERCLIP", "EDITCLIP", "CONTAINERCLIP" };

                for (auto* clipType : clipTypes)
                    if (elementType == clipType)
                        return false;

                return true;
            }

            if (name == juce::Identifier ("track"))
                return elementType == "COMPSECTION";

            return false;
        }

        /** The list's pieces that have a new identifier, as new identifiers; the others are dropped. */
        juce::String remapIDList (const juce::String& text, const EditItemID::RemapTable& table)
        {
            juce::Array<EditItemID> ids;

            for (auto& piece : juce::StringArray::fromTokens (text, ",|", {}))
                if (piece.isNotEmpty())
                    if (auto found = table.find (piece); found != table.end())
                        ids.add (found->second);

            return EditItemID::listToString (ids);
        }

        EditItemID& entryFor (EditItemID::RemapTable& table, const juce::String& text)
        {
            return table.try_emplace (text).first->second;
        }

        void applyRemap (juce::ValueTree tree, const EditItemID::RemapTable& table)
        {
            const auto type = tree.getType().toString();
            std::vector<juce::Identifier> names;

            for (int i = 0; i < tree.getNumProperties(); ++i)
                names.push_back (tree.getPropertyName (i));

            for (auto& name : names)
            {
                if (isIDOrGroupID (name) || isReferenceProperty (type, name))
                {
                    const auto text = tree[name].toString();

                    if (text.isNotEmpty())
                        if (auto found = table.find (text); found != table.end())
                            tree.setProperty (name, found->second.toVar(), nullptr);
                }
                else if (isIDListProperty (name))
                {
                    tree.setProperty (name, remapIDList (tree[name].toString(), table), nullptr);
                }

                if (EditItemID::externalTreeRemapHook)
                    EditItemID::externalTreeRemapHook (tree, name, table);
            }

            for (int i = 0; i < tree.getNumChildren(); ++i)
                applyRemap (tree.getChild (i), table);
        }

        void applyRemap (juce::XmlElement& element, const EditItemID::RemapTable& table)
        {
            if (element.isTextElement())
                return;

            const auto type = element.getTagName();
            std::vector<juce::Identifier> names;

            for (int i = 0; i < element.getNumAttributes(); ++i)
                names.emplace_back (element.getAttributeName (i));

            for (auto& name : names)
            {
                if (isIDOrGroupID (name) || isReferenceProperty (type, name))
                {
                    const auto text = element.getStringAttribute (name);

                    if (text.isNotEmpty())
                        if (auto found = table.find (text); found != table.end())
                            element.setAttribute (name, found->second.toString());
                }
                else if (isIDListProperty (name))
                {
                    element.setAttribute (name, remapIDList (element.getStringAttribute (name), table));
                }

                if (EditItemID::externalXmlRemapHook)
                    EditItemID::externalXmlRemapHook (element, name, table);
            }

            for (auto* child : element.getChildIterator())
                applyRemap (*child, table);
        }
    } // namespace

    std::function<void (juce::ValueTree&, const juce::Identifier&, const EditItemID::RemapTable&)> EditItemID::externalTreeRemapHook;
    std::function<void (juce::XmlElement&, const juce::Identifier&, const EditItemID::RemapTable&)> EditItemID::externalXmlRemapHook;

    EditItemID EditItemID::fromVar (const juce::var& v)
    {
        return fromRawID (std::uint64_t (static_cast<juce::int64> (v)));
    }

    EditItemID EditItemID::fromID (const juce::ValueTree& tree)
    {
        if (! tree.isValid())
            return {};

        return fromVar (tree.getProperty (idProperty));
    }

    EditItemID EditItemID::readOrMakeID (Edit& edit, const juce::ValueTree& tree)
    {
        auto id = fromID (tree);

        if (id.isInvalid())
        {
            id = edit.createNewItemID();
            auto t = tree;
            id.writeID (t, nullptr);
        }

        return id;
    }

    void EditItemID::writeID (juce::ValueTree& tree, juce::UndoManager* um) const
    {
        tree.setProperty (idProperty, toVar(), um);
    }

    juce::var EditItemID::toVar() const
    {
        return juce::var (juce::int64 (rawID));
    }

    juce::String EditItemID::toString() const
    {
        return juce::String (juce::int64 (rawID));
    }

    juce::Array<EditItemID> EditItemID::parseStringList (const juce::String& text)
    {
        juce::Array<EditItemID> ids;

        for (auto& piece : juce::StringArray::fromTokens (text, ",|", {}))
            ids.add (fromRawID (std::uint64_t (piece.getLargeIntValue())));

        return ids;
    }

    juce::String EditItemID::listToString (const juce::Array<EditItemID>& ids)
    {
        juce::StringArray texts;

        for (auto id : ids)
            texts.add (id.toString());

        return texts.joinIntoString (",");
    }

    bool EditItemID::isItemIDProperty (const juce::Identifier& elementType, const juce::Identifier& propertyName)
    {
        return isReferenceProperty (elementType.toString(), propertyName);
    }

    //==============================================================================
    void gatherNewIDs (const juce::XmlElement& element, EditItemID::RemapTable& table, const EditItemID::Generator& generator)
    {
        if (element.isTextElement())
            return;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& name = element.getAttributeName (i);

            if (name == idProperty.toString() || name == groupIDProperty.toString())
            {
                const auto& text = element.getAttributeValue (i);

                if (text.isNotEmpty())
                    if (auto& newID = entryFor (table, text); newID.isInvalid())
                        newID = generator();
            }
        }

        for (auto* child : element.getChildIterator())
            gatherNewIDs (*child, table, generator);
    }

    void gatherNewIDs (const juce::ValueTree& tree, EditItemID::RemapTable& table, const EditItemID::IDMap* oldToNew, const EditItemID::Generator& generator)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (! isIDOrGroupID (name))
                continue;

            const auto text = tree[name].toString();

            if (text.isEmpty())
                continue;

            auto& newID = entryFor (table, text);

            if (newID.isValid())
                continue;

            if (oldToNew != nullptr)
                if (auto found = oldToNew->find (EditItemID::fromRawID (std::uint64_t (text.getLargeIntValue()))); found != oldToNew->end())
                    newID = found->second;

            if (newID.isInvalid())
                newID = generator();
        }

        for (const auto& child : tree)
            gatherNewIDs (child, table, oldToNew, generator);
    }

    //==============================================================================
    void EditItemID::remapIDs (juce::ValueTree& tree, Edit& edit, IDMap* oldToNew)
    {
        remapIDs (tree, Generator (MultipleNewIDGenerator (edit, oldToNew)), oldToNew);
    }

    void EditItemID::remapIDs (juce::ValueTree& tree, const Generator& generator, IDMap* oldToNew)
    {
        RemapTable table;
        gatherNewIDs (tree, table, oldToNew, generator);
        applyRemap (tree, table);

        if (oldToNew != nullptr)
            for (auto& [text, newID] : table)
                if (auto oldID = fromRawID (std::uint64_t (text.getLargeIntValue())); oldID.isValid())
                    (*oldToNew)[oldID] = newID;
    }

    void EditItemID::remapIDsInXml (juce::XmlElement& element, const Generator& generator)
    {
        RemapTable table;
        gatherNewIDs (element, table, generator);
        applyRemap (element, table);
    }

    //==============================================================================
    MultipleNewIDGenerator::MultipleNewIDGenerator (Edit& e, const EditItemID::IDMap* oldToNew)
        : edit (e)
    {
        if (oldToNew != nullptr)
            for (auto& entry : *oldToNew)
                idsToAvoid.push_back (entry.second);
    }

    EditItemID MultipleNewIDGenerator::operator()()
    {
        auto id = edit.createNewItemID (idsToAvoid);
        idsToAvoid.push_back (id);
        return id;
    }
} // namespace ostrel::engine
