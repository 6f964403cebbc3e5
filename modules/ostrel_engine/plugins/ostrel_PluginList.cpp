#include "ostrel_PluginList.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>

namespace ostrel::engine
{
    struct PluginList::ObjectList : public ValueTreeObjectList<Plugin>
    {
        ObjectList (PluginList& l, const juce::ValueTree& branch)
            : ValueTreeObjectList<Plugin> (branch)
            , list (l)
        {
        }

        ~ObjectList() override
        {
            freeObjects();
        }

        bool isSuitableType (const juce::ValueTree& v) const override
        {
            return v.hasType ("PLUGIN");
        }

        Plugin* createNewObject (const juce::ValueTree& v) override
        {
            if (auto p = list.edit.getPluginCache().getOrCreatePluginFor (v))
            {
                p->sendTrackDetails();
                p->incReferenceCount();
                return p.get();
            }

            return nullptr;
        }

        void deleteObject (Plugin* p) override
        {
            jassert (p != nullptr);
            p->decReferenceCount();
        }

        void newObjectAdded (Plugin*) override {}
        void objectRemoved (Plugin*) override {}
        void objectOrderChanged() override {}

        PluginList& list;
    };

    //==============================================================================
    PluginList::PluginList (Edit& e)
        : edit (e)
    {
    }

    PluginList::~PluginList()
    {
        objectList.reset();
    }

    void PluginList::initialise (const juce::ValueTree& branch)
    {
        state = branch;
        objectList.reset();
        objectList = std::make_unique<ObjectList> (*this, state);
        objectList->rebuildObjects();
    }

    Plugin::Array PluginList::getPlugins() const
    {
        Plugin::Array result;

        if (objectList != nullptr)
            for (auto* p : objectList->objects)
                result.add (p);

        return result;
    }

    int PluginList::indexOf (const Plugin* p) const
    {
        if (objectList == nullptr)
            return -1;

        return objectList->objects.indexOf (const_cast<Plugin*> (p));
    }
} // namespace ostrel::engine
