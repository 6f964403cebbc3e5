#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class Edit;
    class RackType;

    /** The rack types of an edit, one per "RACK" child of its "RACKS" element, in order. */
    class RackTypeList
    {
    public:
        explicit RackTypeList (Edit&);
        ~RackTypeList();

        /** Binds the list to the edit's "RACKS" element and makes its rack types (a previous
            list is dropped). */
        void initialise (const juce::ValueTree& racks);

        int size() const;
        RackType* getRackType (int index) const;

        /** The rack types in list order. */
        juce::Array<RackType*> getTypes() const;

        /** The first rack type with the id; null when none has it. */
        juce::ReferenceCountedObjectPtr<RackType> getRackTypeForID (EditItemID) const;

        Edit& edit;
        juce::ValueTree state;

    private:
        struct ValueTreeList;
        std::unique_ptr<ValueTreeList> list;

        JUCE_DECLARE_NON_COPYABLE (RackTypeList)
    };
} // namespace ostrel::engine
