#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    class Edit;

    /** A rack: plugins wired together inside an edit, the live object of one "RACK" element
        under the edit's "RACKS". Its plugins are the plugin states inside the element's
        "PLUGININSTANCE" children; the plugins themselves live in the edit's plugin cache.
    */
    class RackType : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<RackType>;

        RackType (Edit&, const juce::ValueTree& rackState);
        ~RackType() override;

        /** One place of the rack: its "PLUGININSTANCE" element and the plugin made for the
            element's "PLUGIN" child (null when none could be made). */
        struct PluginInfo
        {
            Plugin::Ptr plugin;
            juce::ValueTree state;
        };

        /** The rack's name ("name"). */
        juce::String getName() const { return state.getProperty ("name").toString(); }

        /** The plugins of the rack's places that hold one, in list order; no references taken. */
        juce::Array<Plugin*> getPlugins() const;

        /** The rack's plugin with the id; null for the invalid id or when absent. */
        Plugin* getPluginForID (EditItemID) const;

        Edit& edit;
        juce::ValueTree state;
        const EditItemID rackID;

    private:
        struct RackPluginList;
        std::unique_ptr<RackPluginList> pluginList;

        JUCE_DECLARE_NON_COPYABLE (RackType)
    };
} // namespace ostrel::engine
