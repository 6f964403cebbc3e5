#include "ostrel_MidiOutputDevice.h"

#include <ostrel_engine/midi/ostrel_MidiProgramManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    MidiOutputDevice::MidiOutputDevice (Engine& e, const juce::MidiDeviceInfo& info)
        : OutputDevice (e, "MIDI Output", info.name, info.identifier)
        , deviceInfo (info)
    {
        enabled = true;
        programNameSet = engine.getMidiProgramManager().getDefaultProgramSetName();
    }

    MidiOutputDevice::~MidiOutputDevice()
    {
        notifyListenersOfDeletion();
    }

    void MidiOutputDevice::setEnabled (bool shouldBeEnabled)
    {
        if (shouldBeEnabled == enabled)
            return;

        enabled = shouldBeEnabled;
        changed();
    }

    void MidiOutputDevice::setMachineControlSourceEdit (Edit* edit)
    {
        machineControlEdit = edit;
    }

    Edit* MidiOutputDevice::getMachineControlSourceEdit() const
    {
        return dynamic_cast<Edit*> (machineControlEdit.get());
    }

    int MidiOutputDevice::getProgramNameSetIndex() const
    {
        const auto& sets = engine.getMidiProgramManager().getProgramSets();

        for (int i = 0; i < sets.size(); ++i)
            if (sets.getUnchecked (i)->name == programNameSet)
                return i + 1;

        return 0;
    }
} // namespace ostrel::engine
