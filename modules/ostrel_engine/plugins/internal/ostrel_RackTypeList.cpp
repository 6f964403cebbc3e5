#include "ostrel_RackTypeList.h"

#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    struct RackTypeList::ValueTreeList : public ValueTreeObjectList<RackType>
    {
        ValueTreeList (RackTypeList& l, const juce::ValueTree& parentTree)
            : ValueTreeObjectList<RackType> (parentTree)
            , owner (l)
        {
            rebuildObjects();
        }

        ~ValueTreeList() override { freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType ("RACK"); }

        RackType* createNewObject (const juce::ValueTree& v) override
        {
            auto* rack = new RackType (owner.edit, v);
            rack->incReferenceCount();
            return rack;
        }

        void deleteObject (RackType* rack) override { rack->decReferenceCount(); }
        void newObjectAdded (RackType*) override {}
        void objectRemoved (RackType*) override {}
        void objectOrderChanged() override {}

        RackTypeList& owner;
    };

    //==============================================================================
    RackTypeList::RackTypeList (Edit& e)
        : edit (e)
    {
    }

    RackTypeList::~RackTypeList()
    {
        list.reset();
    }

    void RackTypeList::initialise (const juce::ValueTree& racks)
    {
        CRASH_TRACER;
        state = racks;
        list.reset();
        list = std::make_unique<ValueTreeList> (*this, state);
    }

    int RackTypeList::size() const
    {
        return list != nullptr ? list->objects.size() : 0;
    }

    RackType* RackTypeList::getRackType (int index) const
    {
        return list != nullptr ? list->objects[index] : nullptr;
    }

    juce::Array<RackType*> RackTypeList::getTypes() const
    {
        juce::Array<RackType*> types;

        if (list != nullptr)
            types.addArray (list->objects);

        return types;
    }

    juce::ReferenceCountedObjectPtr<RackType> RackTypeList::getRackTypeForID (EditItemID id) const
    {
        if (list != nullptr)
            for (auto* rack : list->objects)
                if (rack->rackID == id)
                    return rack;

        return {};
    }
} // namespace ostrel::engine
