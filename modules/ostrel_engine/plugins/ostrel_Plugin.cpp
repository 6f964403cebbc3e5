#include "ostrel_Plugin.h"
#include "ostrel_PluginWindowState.h"

namespace ostrel::engine
{
    Plugin::Plugin (PluginCreationInfo info)
        : edit (info.edit)
        , state (info.state)
        , windowState (std::make_unique<PluginWindowState> (info.edit))
    {
    }

    Plugin::~Plugin() = default;
} // namespace ostrel::engine
