#include "ostrel_DeviceManager.h"

#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_PhysicalMidiInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    namespace
    {
        /** The machine's MIDI ports, as the framework lists them. */
        struct SystemMidiPorts : public DeviceManager::MidiPortSource
        {
            juce::Array<juce::MidiDeviceInfo> getInputPorts() override { return juce::MidiInput::getAvailableDevices(); }
            juce::Array<juce::MidiDeviceInfo> getOutputPorts() override { return juce::MidiOutput::getAvailableDevices(); }
        };
    } // namespace

    void DeviceManager::OstrelEngineAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
    {
        if (engine.getEngineBehaviour().includeSystemAudioDeviceTypes())
            juce::AudioDeviceManager::createAudioDeviceTypes (types);
    }

    //==============================================================================
    DeviceManager::DeviceManager (Engine& e)
        : engine (e)
    {
    }

    DeviceManager::~DeviceManager()
    {
        closeDevices();
    }

    void DeviceManager::initialise (int numInputChannelsToOpen, int numOutputChannelsToOpen)
    {
        defaultNumInputChannelsToOpen = numInputChannelsToOpen;
        defaultNumOutputChannelsToOpen = numOutputChannelsToOpen;

        loadSettings();
        rescanMidiDeviceList();
        finishedInitialising = true;
    }

    void DeviceManager::loadSettings()
    {
        juce::String error;

        if (auto xml = engine.getPropertyStorage().getXmlProperty (SettingID::audio_device_setup))
        {
            error = deviceManager.initialise (defaultNumInputChannelsToOpen, defaultNumOutputChannelsToOpen, xml.get(), true, {});
        }
        else
        {
            error = deviceManager.initialise (defaultNumInputChannelsToOpen, defaultNumOutputChannelsToOpen, nullptr, true, {});
        }

        if (error.isNotEmpty())
            juce::Logger::writeToLog ("*** ERROR: AudioDeviceManager init: " + error);

        if (auto* device = deviceManager.getCurrentAudioDevice())
        {
            currentSampleRate = device->getCurrentSampleRate();
            blockSize = device->getCurrentBufferSizeSamples();
        }

        juce::Logger::writeToLog ("Audio block size: " + juce::String (blockSize) + "  Rate: " + juce::String ((int) currentSampleRate));
    }

    void DeviceManager::closeDevices()
    {
        deviceManager.closeAudioDevice();

        std::vector<std::shared_ptr<MidiInputDevice>> oldMidiInputs;
        std::vector<std::shared_ptr<MidiOutputDevice>> oldMidiOutputs;

        {
            const juce::ScopedWriteLock sl (midiDeviceLock);
            std::swap (oldMidiInputs, midiInputs);
            std::swap (oldMidiOutputs, midiOutputs);
        }

        oldMidiInputs.clear();
        oldMidiOutputs.clear();
        waveOutputs.clear();
    }

    //==============================================================================
    void DeviceManager::setMidiPortSource (std::unique_ptr<MidiPortSource> newSource)
    {
        midiPortSource = std::move (newSource);
        rescanMidiDeviceList();
    }

    void DeviceManager::rescanMidiDeviceList()
    {
        if (midiPortSource == nullptr)
            midiPortSource = std::make_unique<SystemMidiPorts>();

        const auto inputPorts = midiPortSource->getInputPorts();
        const auto outputPorts = midiPortSource->getOutputPorts();

        // The new lists are built outside the lock; devices of ports that went are released
        // after it.
        auto oldInputs = getMidiInDevices();
        auto oldOutputs = getMidiOutDevices();
        std::vector<std::shared_ptr<MidiInputDevice>> newInputs;
        std::vector<std::shared_ptr<MidiOutputDevice>> newOutputs;

        for (auto& port : inputPorts)
        {
            std::shared_ptr<MidiInputDevice> device;

            for (auto& old : oldInputs)
                if (auto* physical = dynamic_cast<PhysicalMidiInputDevice*> (old.get()); physical != nullptr && physical->deviceInfo == port)
                    device = old;

            if (device == nullptr)
                device = std::make_shared<PhysicalMidiInputDevice> (engine, port);

            newInputs.push_back (device);
        }

        // Inputs that are not ports of the machine (virtual inputs) stay.
        for (auto& old : oldInputs)
            if (dynamic_cast<PhysicalMidiInputDevice*> (old.get()) == nullptr)
                newInputs.push_back (old);

        for (auto& port : outputPorts)
        {
            std::shared_ptr<MidiOutputDevice> device;

            for (auto& old : oldOutputs)
                if (old->deviceInfo == port)
                    device = old;

            if (device == nullptr)
                device = std::make_shared<MidiOutputDevice> (engine, port);

            newOutputs.push_back (device);
        }

        {
            const juce::ScopedWriteLock sl (midiDeviceLock);
            std::swap (midiInputs, newInputs);
            std::swap (midiOutputs, newOutputs);
        }

        newInputs.clear();
        newOutputs.clear();
        sendChangeMessage();
    }

    std::vector<std::shared_ptr<MidiInputDevice>> DeviceManager::getMidiInDevices() const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);
        return midiInputs;
    }

    std::vector<std::shared_ptr<MidiOutputDevice>> DeviceManager::getMidiOutDevices() const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);
        return midiOutputs;
    }

    int DeviceManager::getNumMidiInDevices() const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);
        return (int) midiInputs.size();
    }

    std::shared_ptr<MidiInputDevice> DeviceManager::getMidiInDevice (int index) const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);

        if (juce::isPositiveAndBelow (index, (int) midiInputs.size()))
            return midiInputs[(size_t) index];

        return {};
    }

    std::shared_ptr<MidiInputDevice> DeviceManager::findMidiInputDeviceForID (const juce::String& id) const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);

        for (auto& d : midiInputs)
            if (d->getDeviceID() == id)
                return d;

        return {};
    }

    //==============================================================================
    int DeviceManager::getNumMidiOutDevices() const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);
        return (int) midiOutputs.size();
    }

    std::shared_ptr<MidiOutputDevice> DeviceManager::getMidiOutDevice (int index) const
    {
        const juce::ScopedReadLock sl (midiDeviceLock);

        if (juce::isPositiveAndBelow (index, (int) midiOutputs.size()))
            return midiOutputs[(size_t) index];

        return {};
    }

    OutputDevice* DeviceManager::findOutputDeviceForID (const juce::String& id) const
    {
        for (auto* d : waveOutputs)
            if (d->getDeviceID() == id)
                return d;

        const juce::ScopedReadLock sl (midiDeviceLock);

        for (auto& d : midiOutputs)
            if (d->getDeviceID() == id)
                return d.get();

        return nullptr;
    }

    OutputDevice* DeviceManager::findOutputDeviceWithName (const juce::String& name) const
    {
        if (name == getDefaultAudioOutDeviceName (false))
            return getDefaultWaveOutDevice();

        if (name == getDefaultMidiOutDeviceName (false))
            return getDefaultMidiOutDevice();

        for (auto* d : waveOutputs)
            if (d->getName() == name)
                return d;

        const juce::ScopedReadLock sl (midiDeviceLock);

        for (auto& d : midiOutputs)
            if (d->getName() == name)
                return d.get();

        return nullptr;
    }

    WaveOutputDevice* DeviceManager::getDefaultWaveOutDevice() const
    {
        return dynamic_cast<WaveOutputDevice*> (findOutputDeviceForID (defaultWaveOutID));
    }

    MidiOutputDevice* DeviceManager::getDefaultMidiOutDevice() const
    {
        return dynamic_cast<MidiOutputDevice*> (findOutputDeviceForID (defaultMidiOutID));
    }

    juce::String DeviceManager::getDefaultAudioOutDeviceName (bool translated)
    {
        return translated ? "(" + TRANS ("Default audio output") + ")" : "(default audio output)";
    }

    juce::String DeviceManager::getDefaultMidiOutDeviceName (bool translated)
    {
        return translated ? "(" + TRANS ("Default MIDI output") + ")" : "(default MIDI output)";
    }
} // namespace ostrel::engine
