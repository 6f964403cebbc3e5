#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>
#include <vector>

namespace ostrel::engine
{
    class Engine;
    class MidiInputDevice;
    class MidiOutputDevice;
    class OutputDevice;
    class WaveOutputDevice;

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

        //==============================================================================
        /** Where the MIDI ports come from: the machine's ports, or, in tests, a list in memory. */
        struct MidiPortSource
        {
            virtual ~MidiPortSource() = default;
            virtual juce::Array<juce::MidiDeviceInfo> getInputPorts() = 0;
            virtual juce::Array<juce::MidiDeviceInfo> getOutputPorts() = 0;
        };

        /** Ports held in memory; the device lists follow them at the next rescan. */
        struct InMemoryMidiPorts : public MidiPortSource
        {
            juce::Array<juce::MidiDeviceInfo> inputs, outputs;

            juce::Array<juce::MidiDeviceInfo> getInputPorts() override { return inputs; }
            juce::Array<juce::MidiDeviceInfo> getOutputPorts() override { return outputs; }
        };

        /** Replaces the source of the MIDI ports (null goes back to the machine's ports) and
            rescans. */
        void setMidiPortSource (std::unique_ptr<MidiPortSource>);

        /** Makes the MIDI input and output devices follow the ports: a device whose port is
            still there is kept, one whose port went is dropped, a new port gets a device. */
        void rescanMidiDeviceList();

        /** Copies of the MIDI device lists, taken under the lock. */
        std::vector<std::shared_ptr<MidiInputDevice>> getMidiInDevices() const;
        std::vector<std::shared_ptr<MidiOutputDevice>> getMidiOutDevices() const;

        int getNumMidiInDevices() const;
        std::shared_ptr<MidiInputDevice> getMidiInDevice (int index) const;

        /** The MIDI input with that device identifier; null when none. */
        std::shared_ptr<MidiInputDevice> findMidiInputDeviceForID (const juce::String&) const;

        //==============================================================================
        int getNumWaveOutDevices() const { return waveOutputs.size(); }
        WaveOutputDevice* getWaveOutDevice (int index) const { return waveOutputs[index]; }

        int getNumMidiOutDevices() const;
        std::shared_ptr<MidiOutputDevice> getMidiOutDevice (int index) const;

        /** The wave output, else the MIDI output, with that device identifier; null when none. */
        OutputDevice* findOutputDeviceForID (const juce::String&) const;

        /** "(default audio output)" and "(default MIDI output)" give the default devices; any
            other text the first wave output, then MIDI output, with that name; null when none. */
        OutputDevice* findOutputDeviceWithName (const juce::String&) const;

        /** The device named by the default identifier, when it is of the right kind; else null. */
        WaveOutputDevice* getDefaultWaveOutDevice() const;
        MidiOutputDevice* getDefaultMidiOutDevice() const;

        /** "(default audio output)", or with translated true "(" + translated
            "Default audio output" + ")". */
        static juce::String getDefaultAudioOutDeviceName (bool translated);

        /** "(default MIDI output)", or with translated true "(" + translated
            "Default MIDI output" + ")". */
        static juce::String getDefaultMidiOutDeviceName (bool translated);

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

        /** The wave outputs of the current audio device, in order. */
        juce::OwnedArray<WaveOutputDevice> waveOutputs;

        /** The MIDI inputs and outputs, in order; guarded by midiDeviceLock. */
        std::vector<std::shared_ptr<MidiInputDevice>> midiInputs;
        std::vector<std::shared_ptr<MidiOutputDevice>> midiOutputs;
        juce::ReadWriteLock midiDeviceLock;

        /** The device identifiers of the default outputs. */
        juce::String defaultWaveOutID, defaultMidiOutID;

    private:
        std::unique_ptr<MidiPortSource> midiPortSource;

        JUCE_DECLARE_NON_COPYABLE (DeviceManager)
    };
} // namespace ostrel::engine
