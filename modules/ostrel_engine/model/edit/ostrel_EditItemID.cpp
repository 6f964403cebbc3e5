#include "ostrel_EditItemID.h"

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier idProperty ("id");
    }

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
} // namespace ostrel::engine
