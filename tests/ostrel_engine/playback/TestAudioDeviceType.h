#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ostrel::engine::test
{
    /** An audio device of the tests: it opens at once with any rate and buffer size it is asked
        for (the available ones are fixed), and runs its callback only when the test calls
        processBlocks(), on the test's thread. */
    class TestAudioDevice : public juce::AudioIODevice
    {
    public:
        explicit TestAudioDevice (const juce::String& name)
            : juce::AudioIODevice (name, "Test")
        {
        }

        ~TestAudioDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
        juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return availableBufferSizes; }
        int getDefaultBufferSize() override { return 512; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            inputs = ins;
            outputs = outs;
            sampleRate = rate > 0.0 ? rate : 44100.0;
            bufferSize = size > 0 ? size : getDefaultBufferSize();
            isOpenFlag = true;
            ++timesOpened;
            return {};
        }

        void close() override
        {
            stop();
            isOpenFlag = false;
        }

        bool isOpen() override { return isOpenFlag; }

        void start (juce::AudioIODeviceCallback* cb) override
        {
            if (cb != nullptr)
                cb->audioDeviceAboutToStart (this);

            const juce::ScopedLock sl (lock);
            callback = cb;
        }

        void stop() override
        {
            juce::AudioIODeviceCallback* old = nullptr;

            {
                const juce::ScopedLock sl (lock);
                std::swap (old, callback);
            }

            if (old != nullptr)
                old->audioDeviceStopped();
        }

        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outputs; }
        juce::BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        /** Runs the callback for that many blocks, synchronously. */
        void processBlocks (int numBlocks)
        {
            juce::AudioBuffer<float> in (2, bufferSize), out (2, bufferSize);
            in.clear();

            for (int i = 0; i < numBlocks; ++i)
            {
                const juce::ScopedLock sl (lock);

                if (callback != nullptr)
                    callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, bufferSize, {});
            }
        }

        juce::Array<int> availableBufferSizes { 64, 100, 128, 300, 512, 1024 };
        int timesOpened = 0;

    private:
        juce::CriticalSection lock;
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::BigInteger inputs, outputs;
        double sampleRate = 44100.0;
        int bufferSize = 512;
        bool isOpenFlag = false;
    };

    /** The device type "Test", with one device, "Test Device". */
    class TestAudioDeviceType : public juce::AudioIODeviceType
    {
    public:
        TestAudioDeviceType()
            : juce::AudioIODeviceType ("Test")
        {
        }

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Test Device" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return false; }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            if (outputName.isNotEmpty() || inputName.isNotEmpty())
                return lastDevice = new TestAudioDevice ("Test Device");

            return nullptr;
        }

        /** The device most recently made (owned by the device manager). */
        TestAudioDevice* lastDevice = nullptr;
    };

    /** Puts the test device type into the JUCE device manager and opens its device at the
        rate and buffer size. */
    inline TestAudioDevice* openTestAudioDevice (juce::AudioDeviceManager& manager, double sampleRate, int bufferSize)
    {
        auto type = std::make_unique<TestAudioDeviceType>();
        manager.addAudioDeviceType (std::move (type));
        manager.setCurrentAudioDeviceType ("Test", true);

        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = "Test Device";
        setup.inputDeviceName = "Test Device";
        setup.sampleRate = sampleRate;
        setup.bufferSize = bufferSize;
        setup.useDefaultInputChannels = true;
        setup.useDefaultOutputChannels = true;

        if (manager.setAudioDeviceSetup (setup, true).isNotEmpty())
            return nullptr;

        return dynamic_cast<TestAudioDevice*> (manager.getCurrentAudioDevice());
    }
} // namespace ostrel::engine::test
