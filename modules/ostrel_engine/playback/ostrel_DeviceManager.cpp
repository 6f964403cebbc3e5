#include "ostrel_DeviceManager.h"

#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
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

        std::vector<std::shared_ptr<MidiOutputDevice>> oldMidiOutputs;

        {
            const juce::ScopedWriteLock sl (midiDeviceLock);
            std::swap (oldMidiOutputs, midiOutputs);
        }

        oldMidiOutputs.clear();
        waveOutputs.clear();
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
