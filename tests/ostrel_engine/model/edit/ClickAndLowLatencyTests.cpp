#include "../../playback/TestAudioDeviceType.h"
#include "EditServicesTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class ClickTrackTests : public EditServicesFixture
    {
    protected:
        /** Two wave outputs, the first the default, and a MIDI output that is the default MIDI output. */
        void addOutputs()
        {
            auto& dm = engine->getDeviceManager();
            speakers = dm.waveOutputs.add (new WaveOutputDevice (*engine, { "Speakers", { { 0, juce::AudioChannelSet::left }, { 1, juce::AudioChannelSet::right } }, true }));
            phones = dm.waveOutputs.add (new WaveOutputDevice (*engine, { "Phones", { { 2, juce::AudioChannelSet::left }, { 3, juce::AudioChannelSet::right } }, true }));
            synth = std::make_shared<MidiOutputDevice> (*engine, juce::MidiDeviceInfo ("Synth", "synth-port"));
            dm.midiOutputs.push_back (synth);
            dm.defaultWaveOutID = speakers->getDeviceID();
            dm.defaultMidiOutID = synth->getDeviceID();
        }

        WaveOutputDevice* speakers = nullptr;
        WaveOutputDevice* phones = nullptr;
        std::shared_ptr<MidiOutputDevice> synth;
    };
} // namespace

TEST_F (ClickTrackTests, TheClickPlaysToItsChosenOutputOrElseTheDefaultAudioOutput)
{
    addOutputs();
    loadEdit ("<EDIT><TEMPOTRACK/></EDIT>");

    const struct
    {
        const char* chosen;
        const char* name;
        const char* waveDevice; // the wave output the click plays to, if any
        bool isSynth;
    } cases[] = {
        { "Phones", "Phones", "Phones", false },
        { "(default audio output)", "(default audio output)", "Speakers", false },
        { "(default MIDI output)", "(default MIDI output)", "", true },
        { "Synth", "Synth", "", true },
        { "Gone Device", "(default audio output)", "Speakers", false },
    };

    for (auto& c : cases)
    {
        edit->clickTrackDevice = c.chosen;
        EXPECT_EQ (edit->getClickTrackOutputName(), c.name) << c.chosen;

        for (auto* device : { speakers, phones })
            EXPECT_EQ (edit->isClickTrackDevice (*device), device->getName() == c.waveDevice) << c.chosen << " " << device->getName();

        EXPECT_EQ (edit->isClickTrackDevice (*synth), c.isSynth) << c.chosen;
    }

    // With the default devices gone, a vanished name is compared with the default identifier.
    engine->getDeviceManager().waveOutputs.removeObject (speakers, false);
    edit->clickTrackDevice = "Gone Device";
    std::unique_ptr<WaveOutputDevice> formerDefault (speakers);
    EXPECT_TRUE (edit->isClickTrackDevice (*formerDefault));
    EXPECT_FALSE (edit->isClickTrackDevice (*phones));
}

TEST_F (ClickTrackTests, TheClickLevelIsLimitedInTheEditButRememberedAsGiven)
{
    loadEdit ("<EDIT><TEMPOTRACK/></EDIT>");
    auto& storage = engine->getPropertyStorage();

    for (auto [given, kept] : { std::pair { 0.1f, 0.2f }, { 1.5f, 1.0f }, { 0.5f, 0.5f } })
    {
        edit->setClickTrackVolume (given);
        EXPECT_FLOAT_EQ (edit->clickTrackGain.get(), kept) << given;
        EXPECT_FLOAT_EQ ((float) storage.getProperty (SettingID::lastClickTrackLevel), given) << given;
        EXPECT_FLOAT_EQ ((float) edit->state.getChildWithName ("CLICKTRACK").getProperty ("level"), kept) << given;
    }
}

TEST_F (ClickTrackTests, TheCountInLastsTheBeatsItsModeAsksFor)
{
    loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TIMESIG numerator='3' denominator='4'/></TEMPOSEQUENCE></EDIT>");
    auto& storage = engine->getPropertyStorage();

    EXPECT_EQ (edit->getNumCountInBeats(), 0) << "no setting: no count-in";

    for (auto [mode, beats] : { std::pair { 0, 0 }, { 1, 3 }, { 2, 6 }, { 3, 2 }, { 4, 1 }, { 7, 0 }, { -1, 0 } })
    {
        storage.setProperty (SettingID::countInMode, mode);
        EXPECT_EQ (edit->getNumCountInBeats(), beats) << mode;
    }
}

//==============================================================================
namespace
{
    class LowLatencyTests : public EditServicesFixture
    {
    protected:
        TestAudioDevice* openDevice (double rate, int bufferSize)
        {
            auto* device = openTestAudioDevice (engine->getDeviceManager().deviceManager, rate, bufferSize);
            EXPECT_NE (device, nullptr);
            return device;
        }

        int currentBufferSize() const
        {
            auto* device = engine->getDeviceManager().deviceManager.getCurrentAudioDevice();
            return device != nullptr ? device->getCurrentBufferSizeSamples() : -1;
        }

        /** A track with three counting plugins, A, B and C. */
        void loadEditWithPlugins()
        {
            loadEdit ("<EDIT><TEMPOTRACK/><TRACK><PLUGIN type='noticeCounter' name='A'/><PLUGIN type='noticeCounter' name='B'/>"
                      "<PLUGIN type='noticeCounter' name='C'/></TRACK></EDIT>");
        }

        juce::Array<EditItemID> ids (std::initializer_list<const char*> names) const
        {
            juce::Array<EditItemID> result;

            for (auto* n : names)
                result.add (plugin (n)->itemID);

            return result;
        }

        juce::String enabledPlugins() const
        {
            juce::StringArray names;

            for (auto* n : { "A", "B", "C" })
                if (plugin (n)->isEnabled())
                    names.add (n);

            return names.joinIntoString (",");
        }
    };
} // namespace

TEST_F (LowLatencyTests, TheDeviceTakesTheFirstAvailableSizeNotSmallerThanTheSettingAndGetsItsOwnBack)
{
    openDevice (44100.0, 512);
    loadEditWithPlugins();

    // 5.8 ms at 44.1 kHz is 255.78 samples: 256 asked for, 300 is the first size that is not smaller.
    edit->setLowLatencyMonitoring (true, {});
    EXPECT_TRUE (edit->isLowLatencyMonitoring());
    EXPECT_EQ (currentBufferSize(), 300);

    edit->setLowLatencyMonitoring (false, {});
    EXPECT_FALSE (edit->isLowLatencyMonitoring());
    EXPECT_EQ (currentBufferSize(), 512);

    // The setting chooses the length: 1.5 ms is 66 samples, so 100.
    engine->getPropertyStorage().setProperty (SettingID::lowLatencyBuffer, 1.5);
    edit->setLowLatencyMonitoring (true, {});
    EXPECT_EQ (currentBufferSize(), 100);
    edit->setLowLatencyMonitoring (false, {});
    EXPECT_EQ (currentBufferSize(), 512);
}

TEST_F (LowLatencyTests, ADeviceWithASmallBufferIsLeftAloneButThePluginsStillGoOff)
{
    auto* device = openDevice (44100.0, 128);
    loadEditWithPlugins();
    const auto opened = device->timesOpened;

    edit->setLowLatencyMonitoring (true, ids ({ "A", "C" }));
    EXPECT_EQ (currentBufferSize(), 128);
    EXPECT_EQ (device->timesOpened, opened) << "the device was not set up again";
    EXPECT_EQ (enabledPlugins(), "B");
}

TEST_F (LowLatencyTests, SwitchingOnAgainWithAnotherListEnablesThePluginsNoLongerListed)
{
    loadEditWithPlugins();

    edit->setLowLatencyMonitoring (true, ids ({ "A", "B" }));
    EXPECT_EQ (enabledPlugins(), "C");

    edit->setLowLatencyMonitoring (true, ids ({ "B", "C" }));
    EXPECT_EQ (enabledPlugins(), "A");

    edit->setLowLatencyMonitoring (false, ids ({ "A" }));
    EXPECT_EQ (enabledPlugins(), "A,B,C") << "switching off ignores the list";

    // The master fader is never switched, whatever the list says.
    auto* master = edit->getMasterVolumePlugin();
    edit->setLowLatencyMonitoring (true, { master->itemID });
    EXPECT_TRUE (master->isEnabled());
}

TEST_F (LowLatencyTests, APlayingTransportPlaysOnAfterTheDeviceChanged)
{
    openDevice (48000.0, 1024);
    loadEditWithPlugins();
    auto& transport = edit->getTransport();

    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());
    const auto requestsBefore = transport.numContextRequests.load();

    edit->setLowLatencyMonitoring (true, {});
    EXPECT_EQ (currentBufferSize(), 300); // 278.4 samples asked for
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (transport.transportState->justSendMMCIfEnabled.get());
    EXPECT_EQ (transport.numContextRequests.load(), requestsBefore + 1);

    // A stopped transport stays stopped.
    transport.stop (false, false, true);
    edit->setLowLatencyMonitoring (false, {});
    EXPECT_EQ (currentBufferSize(), 1024);
    EXPECT_FALSE (transport.isPlaying());
}

TEST_F (LowLatencyTests, WithoutADeviceOnlyThePluginsAreSwitched)
{
    loadEditWithPlugins();
    ASSERT_EQ (engine->getDeviceManager().deviceManager.getCurrentAudioDevice(), nullptr);

    edit->setLowLatencyMonitoring (true, ids ({ "B" }));
    EXPECT_EQ (enabledPlugins(), "A,C");

    // A device opened meanwhile keeps its buffer when the mode goes off: there is no length to go back to.
    openDevice (44100.0, 512);
    edit->setLowLatencyMonitoring (false, {});
    EXPECT_EQ (currentBufferSize(), 512);
    EXPECT_EQ (enabledPlugins(), "A,B,C");
}
