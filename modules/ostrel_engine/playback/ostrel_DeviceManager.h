#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's owner of sound hardware. It wraps a juce::AudioDeviceManager, which it opens
        from the stored device settings when the engine initialises it.
    */
    class DeviceManager : public juce::ChangeBroadcaster
    {
    public:
        explicit DeviceManager (Engine&);
        ~DeviceManager() override;

        /** Opens the devices, asking for the given numbers of input and output channels. */
        void initialise (int numInputChannelsToOpen, int numOutputChannelsToOpen);

        /** Closes every device; the engine calls it before it goes. */
        void closeDevices();

        void loadSettings();

        /** The lock under which the audio device's callback runs. */
        juce::CriticalSection& getAudioCallbackLock() noexcept { return deviceManager.getAudioCallbackLock(); }

        /** The JUCE device manager, whose device types depend on the engine behaviour. */
        class OstrelEngineAudioDeviceManager : public juce::AudioDeviceManager
        {
        public:
            explicit OstrelEngineAudioDeviceManager (Engine& e)
                : engine (e)
            {
            }

            void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;

            Engine& engine;
        };

        Engine& engine;
        OstrelEngineAudioDeviceManager deviceManager { engine };

        bool finishedInitialising = false;
        int defaultNumInputChannelsToOpen = 512;
        int defaultNumOutputChannelsToOpen = 512;
        double currentSampleRate = 44100.0;
        int blockSize = 256;

    private:
        JUCE_DECLARE_NON_COPYABLE (DeviceManager)
    };
} // namespace ostrel::engine
