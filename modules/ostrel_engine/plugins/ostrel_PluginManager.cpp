#include "ostrel_PluginManager.h"

#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    PluginManager::PluginManager (Engine& e)
        : engine (e)
    {
    }

    PluginManager::~PluginManager() = default;

    void PluginManager::initialise()
    {
        pluginFormatManager.addDefaultFormats();

        if (auto xml = engine.getPropertyStorage().getXmlProperty (SettingID::knownPluginList64))
            knownPluginList.recreateFromXml (*xml);
    }
} // namespace ostrel::engine
