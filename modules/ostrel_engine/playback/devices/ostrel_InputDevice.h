#pragma once

#include <atomic>
#include <juce_core/juce_core.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Engine;

    /** One source of live input that the engine knows: an audio input, a MIDI input, or the audio
        or MIDI of a track offered as an input to other tracks.
    */
    class InputDevice : public Selectable
    {
    public:
        enum DeviceType
        {
            waveDevice = 0,
            trackWaveDevice = 1,
            physicalMidiDevice = 2,
            virtualMidiDevice = 3,
            trackMidiDevice = 4
        };

        /** Stores the texts and reads the alias from the property storage. */
        InputDevice (Engine&, const juce::String& type, const juce::String& name, const juce::String& deviceID);
        ~InputDevice() override;

        /** The name followed by the type in brackets. */
        juce::String getSelectableDescription() override;

        virtual DeviceType getDeviceType() const = 0;
        virtual bool isEnabled() const { return enabled.load(); }
        virtual void setEnabled (bool) = 0;
        virtual bool isMidi() const { return false; }

        /** A track's audio or MIDI offered as an input. */
        bool isTrackDevice() const;

        const juce::String& getName() const noexcept { return name; }
        const juce::String& getType() const noexcept { return type; }
        const juce::String& getDeviceID() const noexcept { return deviceID; }

        /** The alias when it is not blank, else the name. */
        juce::String getAlias() const;

        /** Keeps the first 40 characters, trimmed; a text equal to the name clears the alias.
            Track devices keep it in memory only; the others store it. */
        void setAlias (const juce::String&);

        /** The key under which the alias is stored: type + "in_" + name + "_alias". */
        juce::String getAliasPropertyName() const;

        Engine& engine;

    protected:
        std::atomic<bool> enabled { false };
        const juce::String type, deviceID, name;
        juce::String alias;

    private:
        JUCE_DECLARE_NON_COPYABLE (InputDevice)
    };
} // namespace ostrel::engine
