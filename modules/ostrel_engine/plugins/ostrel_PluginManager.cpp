#include "ostrel_PluginManager.h"

#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_FreezePointPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_LevelMeterPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_TextPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_RackInstance.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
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

        addBuiltInType (std::make_unique<BuiltInTypeBase<VolumeAndPanPlugin>>());
        addBuiltInType (std::make_unique<BuiltInTypeBase<VCAPlugin>>());
        addBuiltInType (std::make_unique<BuiltInTypeBase<LevelMeterPlugin>>());
        addBuiltInType (std::make_unique<BuiltInTypeBase<TextPlugin>>());
        addBuiltInType (std::make_unique<BuiltInTypeBase<FreezePointPlugin>>());
        addBuiltInType (std::make_unique<BuiltInTypeBase<RackInstance>>());

        if (auto xml = engine.getPropertyStorage().getXmlProperty (SettingID::knownPluginList64))
            knownPluginList.recreateFromXml (*xml);
    }

    void PluginManager::addBuiltInType (std::unique_ptr<BuiltInType> newType)
    {
        if (newType == nullptr)
            return;

        for (auto* t : builtInTypes)
            if (t->type == newType->type)
                return;

        builtInTypes.add (newType.release());
    }

    Plugin::Ptr PluginManager::createPlugin (Edit& edit, const juce::ValueTree& v, bool isNew)
    {
        if (! v.isValid())
            return {};

        const auto type = v.getProperty ("type").toString();
        EditItemID::readOrMakeID (edit, v);
        PluginCreationInfo info { edit, v, isNew };

        if (type == ExternalPlugin::xmlTypeName)
            return new ExternalPlugin (info);

        for (auto* t : builtInTypes)
            if (t->type == type)
                if (auto p = t->create (info))
                    return p;

        if (auto p = engine.getEngineBehaviour().createCustomPlugin (info))
            return p;

        juce::Logger::writeToLog ("*** ERROR: Failed to create plugin: " + type);
        return {};
    }
} // namespace ostrel::engine
