#include "ostrel_DeviceManager.h"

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
    }
} // namespace ostrel::engine
