#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** A plugin hosted from a plugin file of one of the external formats. */
    class ExternalPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "vst";

        explicit ExternalPlugin (PluginCreationInfo info)
            : Plugin (std::move (info))
        {
        }

        ~ExternalPlugin() override
        {
            notifyListenersOfDeletion();
        }

        juce::String getPluginType() override { return xmlTypeName; }

        /** The name of the hosted plugin as its description gives it. */
        juce::String getName() const override { return state.getProperty ("name").toString(); }

        juce::String getSelectableDescription() override { return getName(); }
    };
} // namespace ostrel::engine
