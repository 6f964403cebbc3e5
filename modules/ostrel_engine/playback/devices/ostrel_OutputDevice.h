#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <vector>

namespace ostrel::engine
{
    class Engine;

    /** One channel of the audio device that an input or output uses. */
    struct DeviceChannel
    {
        int deviceChannel = -1; ///< the channel number on the audio device; negative when unassigned
        juce::AudioChannelSet::ChannelType channelType = juce::AudioChannelSet::unknown;

        bool operator== (const DeviceChannel& other) const noexcept
        {
            return deviceChannel == other.deviceChannel && channelType == other.channelType;
        }

        bool operator!= (const DeviceChannel& other) const noexcept { return ! operator== (other); }
    };

    /** What the device manager makes a wave input or output from. */
    struct WaveDeviceDescription
    {
        juce::String name;
        std::vector<DeviceChannel> channels;
        bool enabled = true;

        bool operator== (const WaveDeviceDescription& other) const noexcept
        {
            return name == other.name && enabled == other.enabled && channels == other.channels;
        }

        bool operator!= (const WaveDeviceDescription& other) const noexcept { return ! operator== (other); }
    };

    //==============================================================================
    /** The engine's lasting view of one destination of sound: some channels of the audio device
        (a wave output) or a MIDI output port. Owned by the device manager.
    */
    class OutputDevice : public Selectable
    {
    public:
        /** The alias is read from the property storage. */
        OutputDevice (Engine&, const juce::String& type, const juce::String& name, const juce::String& identifier);
        ~OutputDevice() override;

        /** The name followed by the type in brackets. */
        juce::String getSelectableDescription() override;

        virtual juce::String getName() const { return name; }
        virtual void setEnabled (bool) {}
        virtual bool isMidi() const { return false; }

        bool isEnabled() const noexcept { return enabled; }

        /** "MIDI Output" or "Wave Audio Output". */
        const juce::String& getType() const noexcept { return type; }

        /** "out_" and the hexadecimal hash of the type and the port identifier (MIDI) or the
            device name (wave). */
        const juce::String& getDeviceID() const noexcept { return deviceID; }

        /** The user's name for the device; empty when there is none. */
        const juce::String& getAlias() const noexcept { return alias; }

        /** Stores the first 40 characters, trimmed; a text equal to the device name removes
            the alias. */
        void setAlias (const juce::String&);

        /** The key under which the alias is stored: type + "out_" + name + "_alias". */
        juce::String getAliasPropertyName() const;

        Engine& engine;

    protected:
        bool enabled = false;
        juce::String type, deviceID, name, alias;

    private:
        JUCE_DECLARE_NON_COPYABLE (OutputDevice)
    };
} // namespace ostrel::engine
