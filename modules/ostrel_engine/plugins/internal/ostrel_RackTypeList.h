#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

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

        Edit& edit;
        juce::ValueTree state;

    private:
        struct ValueTreeList;
        std::unique_ptr<ValueTreeList> list;

        JUCE_DECLARE_NON_COPYABLE (RackTypeList)
    };
} // namespace ostrel::engine
