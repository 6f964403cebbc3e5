#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class Edit;

    /** An object of an edit that the user can point at: it knows its edit and carries an
        identifier that is unique within that edit.
    */
    class EditItem
    {
    public:
        EditItem (Edit& owner, EditItemID id)
            : edit (owner)
            , itemID (id)
        {
        }

        virtual ~EditItem() = default;

        /** The name shown for the item. */
        virtual juce::String getName() const = 0;

        Edit& edit;
        const EditItemID itemID;

    private:
        JUCE_DECLARE_NON_COPYABLE (EditItem)
    };
} // namespace ostrel::engine
