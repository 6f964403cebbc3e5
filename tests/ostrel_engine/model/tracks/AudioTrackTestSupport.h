#pragma once

#include "TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/devices/ostrel_EditInputDevices.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_VirtualMidiInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine::test
{
    /** A plugin whose element says what it answers: "noteName", "programName", "bankName",
        "synth" and "midiIn". */
    class NamingPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "namingPlugin";

        explicit NamingPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
        }

        ~NamingPlugin() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return "Naming"; }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return "Naming Plugin"; }

        bool isSynth() override { return state.getProperty ("synth"); }
        bool takesMidiInput() override { return state.getProperty ("midiIn"); }

        bool getMidiNoteName (int, int, juce::String& name) override { return answer ("noteName", name); }
        bool getMidiProgramName (int, int, juce::String& name) override { return answer ("programName", name); }
        bool getMidiBankName (int, juce::String& name) override { return answer ("bankName", name); }

    private:
        bool answer (const char* property, juce::String& name) const
        {
            if (! state.hasProperty (property))
                return false;

            name = state.getProperty (property).toString();
            return true;
        }
    };

    /** The default policies, with guide notes and the process-muted-tracks switch settable. */
    class SwitchableBehaviour : public TestEngineBehaviour
    {
    public:
        bool shouldPlayMidiGuideNotes() override { return guideNotes; }
        bool trackQueryOverride() override { return processMutedTracks; }

        bool guideNotes = true, processMutedTracks = false;
    };

    /** Remembers the notices it is asked to show. */
    class RecordingUIBehaviour : public TestUIBehaviour
    {
    public:
        void showInfoMessage (const juce::String& m) override { messages.add (m); }
        void showWarningMessage (const juce::String& m) override { messages.add (m); }

        juce::StringArray messages;
    };

    /** An input device instance whose recording state a test sets. */
    struct TestInputInstance : public InputDeviceInstance
    {
        using InputDeviceInstance::InputDeviceInstance;

        std::vector<RecordingContextOrError> prepareToRecord (RecordingParameters) override { return {}; }
        std::vector<std::unique_ptr<RecordingContext>> startRecording (std::vector<std::unique_ptr<RecordingContext>> c) override { return c; }
        bool isRecording() override { return recording; }
        bool isRecording (EditItemID) override { return recording; }
        ostrel::core::TimePosition getPunchInTime (EditItemID) override { return {}; }

        /** Adds a destination element for the target. */
        void addDestination (EditItemID target, bool armed)
        {
            juce::ValueTree d ("INPUTDEVICEDESTINATION");
            d.setProperty ("targetID", target.toVar(), nullptr);
            d.setProperty ("armed", armed, nullptr);
            state.appendChild (d, nullptr);
        }

        bool recording = false;
    };

    /** Tracks with an engine whose notices, guide-note switch and devices the test controls. */
    class AudioTrackFixture : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();

            auto b = std::make_unique<SwitchableBehaviour>();
            behaviour = b.get();
            auto ui = std::make_unique<RecordingUIBehaviour>();
            uiBehaviour = ui.get();

            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")), std::move (ui), std::move (b));
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<NamingPlugin>>());
        }

        void TearDown() override
        {
            edit.reset();
            midiKeys.reset();
            TracksFixture::TearDown();
        }

        AudioTrack* audioTrack (int index) const
        {
            return getTracksOfType<AudioTrack> (*edit, true)[index];
        }

        /** A wave output named by the text, enabled or not. */
        WaveOutputDevice& addWaveOutput (const juce::String& name, bool enabled = true)
        {
            WaveDeviceDescription d;
            d.name = name;
            d.channels = { { 0, juce::AudioChannelSet::left }, { 1, juce::AudioChannelSet::right } };
            d.enabled = enabled;
            return *engine->getDeviceManager().waveOutputs.add (new WaveOutputDevice (*engine, d));
        }

        MidiOutputDevice& addMidiOutput (const juce::String& name)
        {
            auto device = std::make_shared<MidiOutputDevice> (*engine, juce::MidiDeviceInfo (name, "id-" + name));
            engine->getDeviceManager().midiOutputs.push_back (device);
            return *device;
        }

        /** Gives the edit a playback context with one MIDI input instance. */
        TestInputInstance& addMidiInputInstance()
        {
            if (midiKeys == nullptr)
                midiKeys = std::make_unique<VirtualMidiInputDevice> (*engine, "Keys", InputDevice::virtualMidiDevice, "midiin_keys", false);

            auto& transport = edit->getTransport();

            if (transport.playbackContext == nullptr)
                transport.playbackContext = std::make_unique<EditPlaybackContext> (transport);

            return *static_cast<TestInputInstance*> (transport.playbackContext->midiInputs.add (new TestInputInstance (*midiKeys, *transport.playbackContext)));
        }

        static void setOutputText (AudioTrack& t, const juce::String& text)
        {
            t.getOutput().state.getChildWithName ("DEVICE").setProperty ("name", text, nullptr);
        }

        SwitchableBehaviour* behaviour = nullptr;
        RecordingUIBehaviour* uiBehaviour = nullptr;
        std::unique_ptr<VirtualMidiInputDevice> midiKeys;
        std::unique_ptr<Edit> edit;
    };
} // namespace ostrel::engine::test
