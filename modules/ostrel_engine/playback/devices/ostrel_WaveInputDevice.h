#pragma once

#include <ostrel_engine/playback/devices/ostrel_InputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_OutputDevice.h>

namespace ostrel::engine
{
    /** An audio input: channels of the current audio device, or the audio of a track offered as
        an input to other tracks. */
    class WaveInputDevice : public InputDevice
    {
    public:
        /** The device identifier is "wavein_" and the hexadecimal hash of the description's name;
            the device is on when the description says so. */
        WaveInputDevice (Engine&, const juce::String& type, const WaveDeviceDescription&, DeviceType);
        ~WaveInputDevice() override;

        /** A track device shows its alias (or name) and its type. */
        juce::String getSelectableDescription() override;

        DeviceType getDeviceType() const override { return deviceType; }

        /** Stores a changed flag and tells the listeners. */
        void setEnabled (bool) override;

        /** The device channels of this input, one or two. */
        const std::vector<DeviceChannel>& getChannels() const noexcept { return channels; }

    private:
        const std::vector<DeviceChannel> channels;
        const DeviceType deviceType;

        JUCE_DECLARE_NON_COPYABLE (WaveInputDevice)
    };
} // namespace ostrel::engine
