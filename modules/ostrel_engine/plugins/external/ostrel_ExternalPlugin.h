#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** A plugin hosted from a plugin file of one of the external formats. */
    class ExternalPlugin : public Plugin
    {
    public:
        explicit ExternalPlugin (PluginCreationInfo info)
            : Plugin (std::move (info))
        {
        }
        ~ExternalPlugin() override = default;
    };
} // namespace ostrel::engine
