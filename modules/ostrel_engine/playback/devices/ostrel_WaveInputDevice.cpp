#include "ostrel_WaveInputDevice.h"

namespace ostrel::engine
{
    WaveInputDevice::WaveInputDevice (Engine& e, const juce::String& deviceTypeText, const WaveDeviceDescription& description, DeviceType kind)
        : InputDevice (e, deviceTypeText, description.name, "wavein_" + juce::String::toHexString (description.name.hashCode()))
        , channels (description.channels)
        , deviceType (kind)
    {
        enabled = description.enabled;
    }

    WaveInputDevice::~WaveInputDevice()
    {
        notifyListenersOfDeletion();
    }

    juce::String WaveInputDevice::getSelectableDescription()
    {
        if (deviceType == trackWaveDevice)
            return getAlias() + " (" + type + ")";

        return InputDevice::getSelectableDescription();
    }

    void WaveInputDevice::setEnabled (bool shouldBeEnabled)
    {
        if (shouldBeEnabled == enabled.load())
            return;

        enabled = shouldBeEnabled;
        changed();
    }
} // namespace ostrel::engine
