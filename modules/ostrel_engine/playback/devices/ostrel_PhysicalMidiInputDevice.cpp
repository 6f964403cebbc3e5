#include "ostrel_PhysicalMidiInputDevice.h"

namespace ostrel::engine
{
    PhysicalMidiInputDevice::PhysicalMidiInputDevice (Engine& e, const juce::MidiDeviceInfo& info)
        : MidiInputDevice (e, TRANS ("MIDI Input"), info.name, "midiin_" + juce::String::toHexString (info.identifier.hashCode()))
        , deviceInfo (info)
    {
    }

    PhysicalMidiInputDevice::~PhysicalMidiInputDevice()
    {
        notifyListenersOfDeletion();
    }
} // namespace ostrel::engine
