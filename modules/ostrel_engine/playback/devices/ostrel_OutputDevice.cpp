#include "ostrel_OutputDevice.h"

#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    OutputDevice::OutputDevice (Engine& e, const juce::String& deviceType, const juce::String& deviceName, const juce::String& identifier)
        : engine (e)
        , type (deviceType)
        , deviceID ("out_" + juce::String::toHexString ((type + identifier).hashCode()))
        , name (deviceName)
    {
        alias = engine.getPropertyStorage().getPropertyItem (SettingID::invalid, getAliasPropertyName(), {}).toString();
    }

    OutputDevice::~OutputDevice() = default;

    juce::String OutputDevice::getSelectableDescription()
    {
        return name + " (" + type + ")";
    }

    juce::String OutputDevice::getAliasPropertyName() const
    {
        return type + "out_" + name + "_alias";
    }

    void OutputDevice::setAlias (const juce::String& newAlias)
    {
        if (newAlias == alias)
            return;

        alias = newAlias.substring (0, 40).trim();

        if (alias == getName())
            alias = {};

        auto& storage = engine.getPropertyStorage();

        if (alias.isEmpty())
            storage.removePropertyItem (SettingID::invalid, getAliasPropertyName());
        else
            storage.setPropertyItem (SettingID::invalid, getAliasPropertyName(), alias);

        changed();
    }
} // namespace ostrel::engine
