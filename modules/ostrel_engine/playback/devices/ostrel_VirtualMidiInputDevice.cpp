#include "ostrel_VirtualMidiInputDevice.h"

namespace ostrel::engine
{
    VirtualMidiInputDevice::VirtualMidiInputDevice (Engine& e, const juce::String& deviceName, DeviceType kind, const juce::String& id, bool allInputs)
        : MidiInputDevice (e, kind == trackMidiDevice ? TRANS ("Track MIDI Input") : TRANS ("Virtual MIDI Input"), deviceName, id)
        , useAllInputs (allInputs)
        , deviceType (kind)
    {
        if (deviceType == trackMidiDevice)
            enabled = false;
    }

    VirtualMidiInputDevice::~VirtualMidiInputDevice()
    {
        notifyListenersOfDeletion();
    }

    juce::String VirtualMidiInputDevice::getSelectableDescription()
    {
        if (deviceType == trackMidiDevice)
            return getAlias() + " (" + type + ")";

        return InputDevice::getSelectableDescription();
    }
} // namespace ostrel::engine
