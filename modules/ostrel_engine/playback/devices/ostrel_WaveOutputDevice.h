#pragma once

#include <ostrel_engine/playback/devices/ostrel_OutputDevice.h>

namespace ostrel::engine
{
    /** An output of one channel or a stereo pair of the current audio device. */
    class WaveOutputDevice : public OutputDevice
    {
    public:
        /** Type "Wave Audio Output"; name, channels and enabled flag from the description. */
        WaveOutputDevice (Engine&, const WaveDeviceDescription&);
        ~WaveOutputDevice() override;

        /** Stores a changed flag and tells the listeners. */
        void setEnabled (bool) override;

        /** The device channels this output uses, in order. */
        const std::vector<DeviceChannel>& getChannels() const noexcept { return channels; }

    private:
        std::vector<DeviceChannel> channels;

        JUCE_DECLARE_NON_COPYABLE (WaveOutputDevice)
    };
} // namespace ostrel::engine
