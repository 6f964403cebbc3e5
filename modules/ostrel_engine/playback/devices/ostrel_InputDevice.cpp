#include "ostrel_InputDevice.h"

#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    InputDevice::InputDevice (Engine& e, const juce::String& deviceType, const juce::String& deviceName, const juce::String& id)
        : engine (e)
        , type (deviceType)
        , deviceID (id)
        , name (deviceName)
    {
        alias = engine.getPropertyStorage().getPropertyItem (SettingID::invalid, getAliasPropertyName(), {}).toString();
    }

    InputDevice::~InputDevice() = default;

    juce::String InputDevice::getSelectableDescription()
    {
        return name + " (" + type + ")";
    }

    bool InputDevice::isTrackDevice() const
    {
        const auto kind = getDeviceType();
        return kind == trackWaveDevice || kind == trackMidiDevice;
    }

    juce::String InputDevice::getAlias() const
    {
        return alias.trim().isNotEmpty() ? alias : name;
    }

    void InputDevice::setAlias (const juce::String& newAlias)
    {
        if (newAlias == alias)
            return;

        alias = newAlias.substring (0, 40).trim();

        if (alias == name)
            alias = {};

        if (isTrackDevice())
            return;

        auto& storage = engine.getPropertyStorage();

        if (alias.isEmpty())
            storage.removePropertyItem (SettingID::invalid, getAliasPropertyName());
        else
            storage.setPropertyItem (SettingID::invalid, getAliasPropertyName(), alias);
    }

    juce::String InputDevice::getAliasPropertyName() const
    {
        return type + "in_" + name + "_alias";
    }
} // namespace ostrel::engine
