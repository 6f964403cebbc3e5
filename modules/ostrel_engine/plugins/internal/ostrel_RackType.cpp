#include "ostrel_RackType.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier pluginInstanceType ("PLUGININSTANCE"), pluginType ("PLUGIN");
    } // namespace

    struct RackType::RackPluginList : public ValueTreeObjectList<PluginInfo>
    {
        RackPluginList (RackType& r, const juce::ValueTree& parentTree)
            : ValueTreeObjectList<PluginInfo> (parentTree)
            , rack (r)
        {
            rebuildObjects();
        }

        ~RackPluginList() override { freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (pluginInstanceType); }

        PluginInfo* createNewObject (const juce::ValueTree& v) override
        {
            auto* info = new PluginInfo();
            info->state = v;

            if (auto pluginState = v.getChildWithName (pluginType); pluginState.isValid())
                info->plugin = rack.edit.getPluginCache().getOrCreatePluginFor (pluginState);

            return info;
        }

        void deleteObject (PluginInfo* info) override { delete info; }
        void newObjectAdded (PluginInfo*) override {}
        void objectRemoved (PluginInfo*) override {}
        void objectOrderChanged() override {}

        RackType& rack;
    };

    //==============================================================================
    RackType::RackType (Edit& e, const juce::ValueTree& rackState)
        : edit (e)
        , state (rackState)
        , rackID (EditItemID::fromID (rackState))
    {
        CRASH_TRACER;
        pluginList = std::make_unique<RackPluginList> (*this, state);
    }

    RackType::~RackType()
    {
        pluginList.reset();
    }

    juce::Array<Plugin*> RackType::getPlugins() const
    {
        juce::Array<Plugin*> plugins;

        for (auto* info : pluginList->objects)
            if (info->plugin != nullptr)
                plugins.add (info->plugin.get());

        return plugins;
    }

    Plugin* RackType::getPluginForID (EditItemID id) const
    {
        if (! id.isValid())
            return nullptr;

        for (auto* p : getPlugins())
            if (p->itemID == id)
                return p;

        return nullptr;
    }
} // namespace ostrel::engine
