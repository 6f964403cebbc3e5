#include "ostrel_EditInputDevices.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/playback/devices/ostrel_InputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier inputDeviceType ("INPUTDEVICE"), deviceIDProperty ("deviceID"), nameProperty ("name"),
            typeProperty ("type"), sourceTrackProperty ("sourceTrack");

        /** A track device's state names its kind and its source track; any other device's state
            its identifier, or (when allowed) its name. */
        bool stateMatchesDevice (const juce::ValueTree& v, const InputDevice& device, bool allowName)
        {
            const auto kind = device.getDeviceType();

            if (kind == InputDevice::trackWaveDevice || kind == InputDevice::trackMidiDevice)
            {
                if (! v.hasProperty (typeProperty))
                    return false;

                if (v.getProperty (typeProperty).toString() != (kind == InputDevice::trackWaveDevice ? "audio" : "MIDI"))
                    return false;

                return v.getProperty (sourceTrackProperty).toString() == device.getName();
            }

            if (v.getProperty (deviceIDProperty).toString() == device.getDeviceID())
                return true;

            return allowName && v.getProperty (nameProperty).toString() == device.getName();
        }
    } // namespace

    EditInputDevices::EditInputDevices (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
    }

    EditInputDevices::~EditInputDevices() = default;

    juce::ValueTree EditInputDevices::findStateForDevice (const InputDevice& device) const
    {
        for (bool allowName : { false, true })
            for (const auto& child : state)
                if (child.hasType (inputDeviceType) && stateMatchesDevice (child, device, allowName))
                    return child;

        return {};
    }

    juce::ValueTree EditInputDevices::getInstanceStateForInputDevice (InputDevice& device)
    {
        if (auto found = findStateForDevice (device); found.isValid())
        {
            found.setProperty (deviceIDProperty, device.getDeviceID(), nullptr);
            found.setProperty (nameProperty, device.getName(), nullptr);
            return found;
        }

        juce::ValueTree v (inputDeviceType);
        const auto kind = device.getDeviceType();

        if (kind == InputDevice::trackWaveDevice || kind == InputDevice::trackMidiDevice)
        {
            v.setProperty (sourceTrackProperty, device.getName().getLargeIntValue(), nullptr);
            v.setProperty (typeProperty, kind == InputDevice::trackWaveDevice ? "audio" : "MIDI", nullptr);
        }
        else
        {
            v.setProperty (deviceIDProperty, device.getDeviceID(), nullptr);
            v.setProperty (nameProperty, device.getName(), nullptr);
        }

        state.appendChild (v, nullptr);
        return v;
    }

    bool EditInputDevices::isInputDeviceAssigned (const InputDevice& device) const
    {
        return findStateForDevice (device).isValid();
    }

    juce::Array<InputDeviceInstance*> EditInputDevices::getDevicesForTargetTrack (const Track& track) const
    {
        juce::Array<InputDeviceInstance*> result;

        if (auto* context = edit.getTransport().getCurrentPlaybackContext())
            for (auto* instance : context->getAllInputs())
                if (instance->getTargetIDs().contains (track.itemID))
                    result.add (instance);

        return result;
    }

    void EditInputDevices::clearAllInputs (const Track& track, juce::UndoManager* um)
    {
        for (auto* instance : getDevicesForTargetTrack (track))
            instance->removeTarget (track.itemID, um);
    }

    void EditInputDevices::clearInputsOfDevice (const Track& track, const InputDevice& device, juce::UndoManager* um)
    {
        for (auto* instance : getDevicesForTargetTrack (track))
        {
            if (&instance->owner != &device)
                continue;

            if (instance->isRecording())
                edit.engine.getUIBehaviour().showWarningMessage (TRANS ("Can't change tracks whilst recording is active"));
            else
                instance->removeTarget (track.itemID, um);
        }
    }
} // namespace ostrel::engine
