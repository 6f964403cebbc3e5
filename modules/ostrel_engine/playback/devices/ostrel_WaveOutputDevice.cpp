#include "ostrel_WaveOutputDevice.h"

namespace ostrel::engine
{
    WaveOutputDevice::WaveOutputDevice (Engine& e, const WaveDeviceDescription& description)
        : OutputDevice (e, "Wave Audio Output", description.name, description.name)
        , channels (description.channels)
    {
        enabled = description.enabled;
    }

    WaveOutputDevice::~WaveOutputDevice()
    {
        notifyListenersOfDeletion();
    }

    void WaveOutputDevice::setEnabled (bool shouldBeEnabled)
    {
        if (shouldBeEnabled == enabled)
            return;

        enabled = shouldBeEnabled;
        changed();
    }
} // namespace ostrel::engine
