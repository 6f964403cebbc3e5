#include "ostrel_MidiInputDevice.h"

namespace ostrel::engine
{
    MidiInputDevice::MidiInputDevice (Engine& e, const juce::String& deviceType, const juce::String& deviceName, const juce::String& id)
        : InputDevice (e, deviceType, deviceName, id)
    {
        enabled = true;
    }

    MidiInputDevice::~MidiInputDevice() = default;

    void MidiInputDevice::setEnabled (bool shouldBeEnabled)
    {
        enabled = shouldBeEnabled;
    }
} // namespace ostrel::engine
