#include "AudioTrackTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiProgramManager.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using AudioTrackTests = AudioTrackFixture;

    /** Records the live MIDI that reaches a track, consuming it unless told not to. */
    struct MidiCatcher : public AudioTrack::Listener
    {
        void liveMidiInjected (AudioTrack&, const juce::MidiMessage& m, bool& wasUsed) override
        {
            messages.add (m);
            wasUsed = wasUsed || consume;
        }

        juce::StringArray describe() const
        {
            juce::StringArray result;

            for (auto& m : messages)
            {
                if (m.isNoteOn())
                    result.add ("on " + juce::String (m.getChannel()) + ":" + juce::String (m.getNoteNumber()) + "/" + juce::String (m.getVelocity()));
                else if (m.isNoteOff())
                    result.add ("off " + juce::String (m.getChannel()) + ":" + juce::String (m.getNoteNumber()));
                else if (m.isController())
                    result.add ("cc " + juce::String (m.getChannel()) + ":" + juce::String (m.getControllerNumber()) + "=" + juce::String (m.getControllerValue()));
            }

            return result;
        }

        juce::Array<juce::MidiMessage> messages;
        bool consume = true;
    };

    struct WastedMidiCounter : public Edit::WastedMidiMessagesListener
    {
        void warnOfWastedMidiMessages (InputDevice* device, Track* track) override
        {
            calls.add ({ device, track });
        }

        juce::Array<std::pair<InputDevice*, Track*>> calls;
    };
} // namespace

//==============================================================================
TEST_F (AudioTrackTests, ConstructionBindsItsStateAndMakesItsInputDevices)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/>"
                     "<INPUTDEVICES><INPUTDEVICE type='audio' sourceTrack='1100'/></INPUTDEVICES>"
                     "<TRACK id='1100' name='fed' midiVProp='0.5' midiVOffset='0.25'/>"
                     "<TRACK id='1101' name='odd' midiVProp='0.05' midiVOffset='0.25'/></EDIT>");
    auto* fed = audioTrack (0);
    auto* odd = audioTrack (1);
    ASSERT_NE (odd, nullptr);

    auto& wave = fed->getWaveInputDevice();
    auto& midi = fed->getMidiInputDevice();
    EXPECT_EQ (wave.getName(), "1100");
    EXPECT_EQ (wave.getType(), "Track Wave Input");
    EXPECT_EQ (wave.getDeviceType(), InputDevice::trackWaveDevice);
    EXPECT_EQ (wave.getChannels().size(), 2u);
    EXPECT_EQ (midi.getDeviceID(), "KxvMIDI_1100");
    EXPECT_EQ (midi.getType(), "Track MIDI Input");
    EXPECT_EQ (midi.getDeviceType(), InputDevice::trackMidiDevice);

    // Only the device that the edit's input state lists is on.
    EXPECT_TRUE (wave.isEnabled());
    EXPECT_FALSE (midi.isEnabled());
    EXPECT_FALSE (odd->getWaveInputDevice().isEnabled());

    // The names of both devices show the track's name.
    EXPECT_EQ (wave.getAlias(), "fed");
    EXPECT_EQ (midi.getSelectableDescription(), "fed (Track MIDI Input)");

    // A stored view range within bounds stays; one outside is reset to the default octaves.
    EXPECT_DOUBLE_EQ (fed->getMidiViewProportion(), 0.5);
    EXPECT_DOUBLE_EQ (fed->getMidiViewOffset(), 0.25);
    EXPECT_FALSE (odd->state.hasProperty ("midiVProp"));
    EXPECT_DOUBLE_EQ (odd->getMidiViewProportion(), 0.28125);
    EXPECT_DOUBLE_EQ (odd->getMidiViewOffset(), 0.359375);

    // Only the comp group is undoable.
    auto& um = edit->getUndoManager();
    um.clearUndoHistory();
    fed->setMute (true);
    fed->setSolo (true);
    fed->setMaximumInputCount (4);
    EXPECT_FALSE (um.canUndo());
    EXPECT_TRUE (fed->isMuted (false));
    EXPECT_EQ (fed->getMaximumInputCount(), 4);

    fed->setCompGroup (2);
    EXPECT_TRUE (um.canUndo());
    um.undo();
    EXPECT_EQ (fed->getCompGroup(), -1);
}

TEST_F (AudioTrackTests, TracksBuiltOnALoaderThreadGetTheirDevicesFromTheMessageThread)
{
    auto state = juce::ValueTree::fromXml ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
    std::unique_ptr<Edit> loaded;
    std::atomic<bool> done { false };

    std::thread loader ([&]
                        {
                            loaded = std::make_unique<Edit> (Edit::Options { *engine, state, {}, Edit::forEditing, nullptr });
                            done = true; });

    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return done.load(); }));
    loader.join();

    ASSERT_TRUE (loaded->fullyConstructed.load());
    auto tracks = getTracksOfType<AudioTrack> (*loaded, true);
    ASSERT_EQ (tracks.size(), 2);
    EXPECT_EQ (tracks[1]->getMidiInputDevice().getDeviceID(), "KxvMIDI_" + tracks[1]->itemID.toString());
    loaded.reset();
}

TEST_F (AudioTrackTests, MidiViewRangeFollowsTheOctaveSetting)
{
    struct Case
    {
        int octaves;
        double proportion;
    };

    const Case cases[] = { { 3, 36.0 / 128.0 }, { 10, 0.9375 }, { 11, 1.0 }, { 0, 1.0 / 128.0 }, { -2, 1.0 / 128.0 } };

    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (0);

    for (auto& c : cases)
    {
        engine->getPropertyStorage().setProperty (SettingID::midiEditorOctaves, c.octaves);
        t->state.setProperty ("midiVProp", 0.7, nullptr);
        t->resetMidiViewRange();

        EXPECT_FALSE (t->state.hasProperty ("midiVProp")) << c.octaves;
        EXPECT_DOUBLE_EQ (t->getMidiViewProportion(), c.proportion) << c.octaves;
        EXPECT_DOUBLE_EQ (t->getMidiViewOffset(), (1.0 - c.proportion) * 0.5) << c.octaves;
    }

    // A track's first MIDI clip resets the range; a later one doesn't.
    engine->getPropertyStorage().setProperty (SettingID::midiEditorOctaves, 10);
    ASSERT_NE (t->insertMidiClip (ostrel::core::TimeRange::between (ostrel::core::TimePosition(), ostrel::core::TimePosition::fromSeconds (1.0)), nullptr), nullptr);
    EXPECT_DOUBLE_EQ (t->getMidiViewProportion(), 0.9375);

    engine->getPropertyStorage().setProperty (SettingID::midiEditorOctaves, 3);
    t->insertMidiClip (ostrel::core::TimeRange::between (ostrel::core::TimePosition::fromSeconds (2.0), ostrel::core::TimePosition::fromSeconds (3.0)), nullptr);
    EXPECT_DOUBLE_EQ (t->getMidiViewProportion(), 0.9375);
}

TEST_F (AudioTrackTests, InitialiseGivesSlotsForTheScenesAndADefaultOutput)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><SCENES><SCENE/><SCENE/></SCENES>"
                     "<TRACK name='plain'/><TRACK name='routed'><OUTPUTDEVICES><DEVICE name='track 1'/></OUTPUTDEVICES></TRACK></EDIT>");

    // Loaded tracks make no slots; an empty output goes to the default audio output.
    EXPECT_FALSE (audioTrack (0)->state.getChildWithName ("CLIPSLOTS").isValid());
    EXPECT_EQ (audioTrack (0)->getOutput().getOutputName(), "(default audio output)");
    EXPECT_EQ (audioTrack (1)->getOutput().getOutputName(), "track 1");

    // A track added afterwards gets one slot per scene.
    edit->state.appendChild (juce::ValueTree ("TRACK"), &edit->getUndoManager());
    auto* added = audioTrack (2);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getClipSlotList().getClipSlots().size(), 2);
    EXPECT_EQ (added->getOutput().getOutputName(), "(default audio output)");
}

//==============================================================================
TEST_F (AudioTrackTests, NamesNumbersAndDescriptions)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/><FOLDERTRACK><TRACK/><TRACK name='Bass'/></FOLDERTRACK><TRACK name='Track 9'/></EDIT>");

    struct Case
    {
        int index;
        const char* name;
        const char* description;
    };

    const Case cases[] = {
        { 0, "Track 1", "Track 1" },
        { 1, "Track 2", "Track 2" },
        { 2, "Bass", "Track 3 (Bass)" },
        { 3, "Track 4", "Track 4" }, // a default-looking name is dropped at load
    };

    for (auto& c : cases)
    {
        auto* t = audioTrack (c.index);
        EXPECT_EQ (t->getAudioTrackNumber(), c.index + 1);
        EXPECT_EQ (t->getName(), c.name);
        EXPECT_EQ (t->getSelectableDescription(), c.description);
    }
}

TEST_F (AudioTrackTests, DefaultLookingNamesAreClearedByTheNameCheck)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (1);

    struct Case
    {
        const char* name;
        bool cleared;
    };

    const Case cases[] = { { "Track 12", true }, { "track 7 ", true }, { "Track ", true }, { "Track 12b", false }, { "Tracks", false }, { "Vocals", false } };

    for (auto& c : cases)
    {
        t->state.setProperty ("name", c.name, nullptr);
        t->sanityCheckName();

        EXPECT_EQ (! t->state.hasProperty ("name"), c.cleared) << c.name;
        EXPECT_EQ (t->getWaveInputDevice().getAlias(), t->getName()) << c.name;
        EXPECT_EQ (t->getMidiInputDevice().getAlias(), t->getName()) << c.name;
    }

    t->state.setProperty ("name", "Track 12", nullptr);
    t->sanityCheckName();
    EXPECT_EQ (t->getName(), "Track 2");
    EXPECT_EQ (t->getMidiInputDevice().getAlias(), "Track 2");
}

//==============================================================================
TEST_F (AudioTrackTests, MuteAndSoloFollowDestinationTracksAndInputs)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/><TRACK name='c'/><TRACK name='d'/></EDIT>");
    auto *a = audioTrack (0), *b = audioTrack (1), *c = audioTrack (2), *d = audioTrack (3);

    // a -> b, c -> b
    setOutputText (*a, "track 2");
    setOutputText (*c, "track 2");

    EXPECT_EQ (b->getInputTracks(), (juce::Array<Track*> { a, c }));
    EXPECT_TRUE (b->isFedByOtherTracks());
    EXPECT_FALSE (a->isFedByOtherTracks());

    b->setMute (true);
    EXPECT_TRUE (a->isMuted (true)) << "muted through its destination";
    EXPECT_FALSE (a->isMuted (false));
    EXPECT_FALSE (d->isMuted (true));

    b->setSoloIsolate (true);
    EXPECT_TRUE (a->isSoloIsolate (true));
    EXPECT_FALSE (a->isSoloIsolate (false));

    // With c soloed, b is audible through its soloed input although it is muted; a is not.
    c->setSolo (true);
    EXPECT_TRUE (edit->areAnyTracksSolo());
    EXPECT_TRUE (b->isAudibleWithSolos (true));
    EXPECT_FALSE (a->isAudibleWithSolos (true));
    EXPECT_FALSE (d->isAudibleWithSolos (true));
    EXPECT_FALSE (c->isAudibleWithSolos (true)) << "soloed, but muted through its destination";

    // A track whose destination is soloed counts as soloed.
    c->setSolo (false);
    b->setSolo (true);
    EXPECT_TRUE (a->isSolo (true));
    EXPECT_FALSE (a->isSolo (false));
    EXPECT_FALSE (a->isAudibleWithSolos (true)) << "soloed through b, but muted through b too";

    b->setMute (false);
    EXPECT_TRUE (a->isAudibleWithSolos (true));
    EXPECT_TRUE (d->isAudibleWithSolos (false));
}

TEST_F (AudioTrackTests, SidechainSourcesAndTheProcessMutedTracksSwitch)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK id='1200' name='kick'/><TRACK id='1201' name='bass'><PLUGIN type='testPlugin' sidechainSourceID='1200'/></TRACK></EDIT>");
    auto *kick = audioTrack (0), *bass = audioTrack (1);

    EXPECT_TRUE (kick->isSidechainSource());
    EXPECT_FALSE (bass->isSidechainSource());

    behaviour->processMutedTracks = true;
    EXPECT_TRUE (bass->isSidechainSource());
}

TEST_F (AudioTrackTests, InputsWhileRecordingAreLeftAlone)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
    auto *a = audioTrack (0), *b = audioTrack (1);

    EXPECT_FALSE (a->hasArmedLiveInput()) << "no playback context";

    auto& instance = addMidiInputInstance();
    instance.addDestination (a->itemID, false);
    instance.addDestination (b->itemID, true);

    EXPECT_FALSE (a->hasArmedLiveInput());
    EXPECT_TRUE (b->hasArmedLiveInput());
    EXPECT_EQ (edit->getEditInputDevices().getDevicesForTargetTrack (*a), juce::Array<InputDeviceInstance*> { &instance });

    instance.recording = true;
    a->setMaximumInputCount (3);
    EXPECT_EQ (a->getMaximumInputCount(), 1);
    EXPECT_EQ (uiBehaviour->messages, juce::StringArray { "Can't change tracks whilst recording is active" });

    // Once it stops, a new maximum takes every input off the track.
    instance.recording = false;
    a->setMaximumInputCount (3);
    EXPECT_EQ (a->getMaximumInputCount(), 3);
    EXPECT_EQ (instance.getTargetIDs(), juce::Array<EditItemID> { b->itemID });
}

//==============================================================================
TEST_F (AudioTrackTests, GuideNotesAreSentOnceAndStopped)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (0);
    MidiCatcher catcher;
    t->addListener (&catcher);

    t->playPreviewNote (60, 2, 100, false, false, false);
    t->playPreviewNote (60, 2, 100, false, false, false);
    t->playPreviewNote (200, 0, 255, false, false, false);
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 2:60/100", "on 1:127/127" }));

    t->stopPreviewNotes (20);
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 2:60/100", "on 1:127/127", "off 16:60", "off 16:127" }));

    // With guide notes off, only a forced note sounds; a negative note never does.
    catcher.messages.clear();
    behaviour->guideNotes = false;
    t->playPreviewNote (61, 1, 90, false, false, false);
    t->playPreviewNote (-1, 1, 90, false, true, false);
    t->playPreviewNote (62, 1, 90, true, true, false);
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 1:62/90" }));

    t->removeListener (&catcher);
}

TEST_F (AudioTrackTests, GuideNotesStopThemselvesAfterAShortTime)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (0);
    MidiCatcher catcher;
    t->addListener (&catcher);

    t->playPreviewNote (64, 3, 80, false, false, true);
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 3:64/80" }));

    // The notes end on every channel: the held note goes out once, on channel 1.
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return catcher.messages.size() == 2; }));
    zephlan::test::runMessageLoopFor (150);
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 3:64/80", "off 1:64" }));

    t->removeListener (&catcher);
}

TEST_F (AudioTrackTests, ChordsOfUpToSevenNotesArePlayed)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (0);
    MidiCatcher catcher;
    t->addListener (&catcher);

    t->playPreviewChord ({ 60, 64, 64, 300 }, 1, { 10, 20, 30, 400 });
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "on 1:60/10", "on 1:64/20", "on 1:127/127" }));

    // Eight notes: the held notes stop, nothing new sounds.
    catcher.messages.clear();
    t->playPreviewChord ({ 1, 2, 3, 4, 5, 6, 7, 8 }, 1, { 1, 1, 1, 1, 1, 1, 1, 1 });
    EXPECT_EQ (catcher.describe(), juce::StringArray ({ "off 1:60", "off 1:64", "off 1:127" }));

    catcher.messages.clear();
    behaviour->guideNotes = false;
    t->playPreviewChord ({ 60 }, 1, { 100 });
    EXPECT_TRUE (catcher.messages.isEmpty());

    t->removeListener (&catcher);
}

TEST_F (AudioTrackTests, UnconsumedLiveMidiIsReportedAsWasted)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto* t = audioTrack (0);
    WastedMidiCounter wasted;
    edit->wastedMidiListeners.add (&wasted);

    t->injectLiveMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    ASSERT_EQ (wasted.calls.size(), 1);
    EXPECT_EQ (wasted.calls[0].first, nullptr);
    EXPECT_EQ (wasted.calls[0].second, t);

    MidiCatcher catcher, bystander;
    bystander.consume = false;
    t->addListener (&bystander);
    t->injectLiveMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    EXPECT_EQ (wasted.calls.size(), 2) << "a listener that only looks doesn't use it";

    t->addListener (&catcher);
    t->injectLiveMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    EXPECT_EQ (wasted.calls.size(), 2);
    EXPECT_EQ (bystander.messages.size(), 2);

    t->removeListener (&catcher);
    t->removeListener (&bystander);
    edit->wastedMidiListeners.remove (&wasted);
}

TEST_F (AudioTrackTests, MutingAMidiClipSendsAllNotesOffOnce)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK>"
                     "<MIDICLIP name='m' start='0' length='1'/>"
                     "<MIDICLIP name='keep' start='2' length='1' processMidiWhenMuted='1'/>"
                     "<AUDIOCLIP name='w' start='4' length='1'/></TRACK></EDIT>");
    auto* t = audioTrack (0);
    MidiCatcher catcher;
    t->addListener (&catcher);

    auto clips = t->state;
    clips.getChildWithName ("AUDIOCLIP").setProperty ("mute", true, nullptr);
    findNamed (clips, "keep").setProperty ("mute", true, nullptr);
    zephlan::test::runMessageLoopFor (30);
    EXPECT_TRUE (catcher.messages.isEmpty());

    auto midiClip = findNamed (clips, "m");
    midiClip.setProperty ("mute", true, nullptr);
    midiClip.setProperty ("mute", false, nullptr);
    midiClip.setProperty ("mute", true, nullptr);
    EXPECT_TRUE (catcher.messages.isEmpty()) << "sent asynchronously";

    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return catcher.messages.size() >= 16; }));
    zephlan::test::runMessageLoopFor (30);

    juce::StringArray expected;

    for (int channel = 1; channel <= 16; ++channel)
        expected.add ("cc " + juce::String (channel) + ":123=0");

    EXPECT_EQ (catcher.describe(), expected);
    t->removeListener (&catcher);
}

//==============================================================================
TEST_F (AudioTrackTests, NoteNamesComeFromTheMapThenPluginsThenTheDestinationThenTheMaster)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/>"
                     "<MASTERPLUGINS><PLUGIN type='namingPlugin' noteName='from master'/></MASTERPLUGINS>"
                     "<TRACK name='mapped' midiNoteMap='// drums&#10;36 Kick &#13;&#10; 38 Snare&#10;40&#10;36 Big Kick&#13;x 41'/>"
                     "<TRACK name='plugin'><PLUGIN type='namingPlugin' noteName='from plugin'/></TRACK>"
                     "<TRACK name='fed'/><TRACK name='plain'/></EDIT>");
    auto *mapped = audioTrack (0), *withPlugin = audioTrack (1), *fed = audioTrack (2), *plain = audioTrack (3);

    EXPECT_EQ (mapped->getMidiNoteName (36, 1, true), "Big Kick");
    EXPECT_EQ (mapped->getMidiNoteName (40, 1, true), "");
    EXPECT_EQ (mapped->getMidiNoteName (38, 1, true), "") << "a line starting with a space is skipped";
    EXPECT_EQ (mapped->getMidiNoteName (60, 1, true), "") << "a map hides every other source";

    EXPECT_EQ (withPlugin->getMidiNoteName (60, 1, true), "from plugin");

    setOutputText (*fed, "track 2");
    EXPECT_EQ (fed->getMidiNoteName (60, 1, true), "from plugin");

    EXPECT_EQ (plain->getMidiNoteName (60, 1, true), "from master");

    // Without any source: General MIDI percussion on channel 10, note names elsewhere.
    edit->getMasterPluginList().getPlugins().getFirst()->state.removeProperty ("noteName", nullptr);
    EXPECT_EQ (plain->getMidiNoteName (36, 10, true), "Bass Drum 1");
    EXPECT_EQ (plain->getMidiNoteName (90, 10, true), "");
    EXPECT_EQ (plain->getMidiNoteName (61, 1, true), "C#4");
    EXPECT_EQ (plain->getMidiNoteName (61, 1, false), "Db4");

    // Changing the map rebuilds the names.
    mapped->state.setProperty ("midiNoteMap", "", nullptr);
    EXPECT_EQ (mapped->getMidiNoteName (60, 1, true), "C4");
}

TEST_F (AudioTrackTests, ProgramAndBankNamesFollowTheSameSourcesThenTheDeviceSet)
{
    engine->getPropertyStorage().setXmlProperty (SettingID::MidiProgramManager,
                                                 *juce::parseXML ("<MidiProgramManager><ProgramSet name='Synth Set' zeroBased='1'>"
                                                                  "<bank name='Leads' high='1' low='2'><program number='5' name='Saw Lead'/></bank>"
                                                                  "</ProgramSet></MidiProgramManager>"));
    engine->getMidiProgramManager().loadAll();

    auto& synth = addMidiOutput ("Synth");
    synth.programNameSet = "Synth Set";

    edit = loadEdit ("<EDIT><TEMPOTRACK/>"
                     "<TRACK name='plugin'><PLUGIN type='namingPlugin' programName='Pad' bankName='Pads'/></TRACK>"
                     "<TRACK name='device'><OUTPUTDEVICES><DEVICE name='Synth'/></OUTPUTDEVICES></TRACK>"
                     "<TRACK name='fed'><OUTPUTDEVICES><DEVICE name='track 2'/></OUTPUTDEVICES></TRACK>"
                     "<TRACK name='none'/></EDIT>");
    auto *withPlugin = audioTrack (0), *device = audioTrack (1), *fed = audioTrack (2), *none = audioTrack (3);

    EXPECT_EQ (withPlugin->getMidiProgramName (5, 0), "Pad");
    EXPECT_EQ (withPlugin->getMidiBankName (0), "Pads");

    EXPECT_EQ (device->getMidiProgramName (5, 0), "Saw Lead");
    EXPECT_EQ (device->getMidiBankName (0), "Leads");
    EXPECT_EQ (device->getMidiBankName (3), "Bank 4");
    EXPECT_EQ (fed->getMidiProgramName (5, 0), "Saw Lead");

    EXPECT_EQ (none->getMidiProgramName (0, 0), "Acoustic Grand Piano");
    EXPECT_EQ (none->getMidiProgramName (128, 0), "");
    EXPECT_EQ (none->getMidiBankName (2), "Bank 3");

    // Bank numbers and numbering come from the set of the device at the end of the chain.
    EXPECT_EQ (fed->getMidiBankNumber (0), 258);
    EXPECT_EQ (fed->getMidiBankNumber (16), 16);
    EXPECT_TRUE (fed->isMidiProgramSetZeroBased());
    EXPECT_EQ (none->getMidiBankNumber (0), 0);
    EXPECT_FALSE (none->isMidiProgramSetZeroBased());
}

//==============================================================================
TEST_F (AudioTrackTests, WarningsTellWhyMidiClipsMayNotBeHeard)
{
    auto& speakers = addWaveOutput ("Speakers");
    engine->getDeviceManager().defaultWaveOutID = speakers.getDeviceID();
    addMidiOutput ("Synth");

    edit = loadEdit ("<EDIT><TEMPOTRACK/>"
                     "<TRACK name='audio only'><MIDICLIP start='0' length='1'/></TRACK>"
                     "<TRACK name='synth'><PLUGIN type='namingPlugin' synth='1' midiIn='1'/><MIDICLIP start='0' length='1'/></TRACK>"
                     "<TRACK name='midi out'><OUTPUTDEVICES><DEVICE name='Synth'/></OUTPUTDEVICES><MIDICLIP start='0' length='1'/></TRACK>"
                     "<TRACK name='nowhere'><OUTPUTDEVICES><DEVICE name='Gone'/></OUTPUTDEVICES></TRACK>"
                     "</EDIT>");
    auto *audioOnly = audioTrack (0), *synth = audioTrack (1), *midiOut = audioTrack (2), *nowhere = audioTrack (3);

    const juce::String midiWarning = "This track contains MIDI-generating clips which may be inaudible as it doesn't output to a MIDI device or a plugin synthesiser."
                                     "\n\nTo change a track's destination, select the track and use its destination list.";

    EXPECT_TRUE (audioOnly->audioReachesOutput());
    EXPECT_FALSE (audioOnly->midiReachesOutput());
    EXPECT_EQ (audioOnly->getClipsWarning(), midiWarning);

    EXPECT_FALSE (synth->audioReachesOutput()) << "a synth takes no audio";
    EXPECT_TRUE (synth->midiReachesOutput());
    EXPECT_EQ (synth->getClipsWarning(), "");

    EXPECT_TRUE (midiOut->midiReachesOutput());
    EXPECT_EQ (midiOut->getClipsWarning(), "");

    EXPECT_FALSE (nowhere->audioReachesOutput());
    EXPECT_EQ (nowhere->getClipsWarning(), "") << "no clips, nothing to warn about";

    // MIDI fed into a track whose synth plays to the speakers is heard; so is a synth that
    // feeds a track playing to them.
    EXPECT_FALSE (nowhere->midiReachesOutput());
    setOutputText (*nowhere, "track 2");
    EXPECT_TRUE (nowhere->midiReachesOutput());

    setOutputText (*nowhere, "Gone");
    setOutputText (*synth, "Gone");
    EXPECT_FALSE (synth->midiReachesOutput());
    setOutputText (*synth, "track 1");
    EXPECT_TRUE (synth->midiReachesOutput());

    // The slots' clips are looked at the same way, once the track has slots.
    EXPECT_EQ (audioOnly->getClipSlotsWarning(), "");
    auto& slots = audioOnly->getClipSlotList();
    slots.ensureNumberOfSlots (2);
    EXPECT_EQ (audioOnly->getClipSlotsWarning(), "");
    slots.getClipSlots()[1]->setClip (audioOnly->getClips().getFirst());
    EXPECT_EQ (audioOnly->getClipSlotsWarning(), midiWarning);
    EXPECT_EQ (audioOnly->getClipsWarning(), "");
}

TEST_F (AudioTrackTests, GhostTracksAreListedByIdentifier)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/><TRACK name='c'/><FOLDERTRACK id='1300'/></EDIT>");
    auto *a = audioTrack (0), *b = audioTrack (1), *c = audioTrack (2);

    EXPECT_TRUE (a->getGhostTrackList().isEmpty());

    a->setGhostTrackShown (c, true);
    a->setGhostTrackShown (b, true);
    a->setGhostTrackShown (b, true);
    a->setGhostTrackShown (nullptr, true);
    EXPECT_EQ (a->getGhostTrackList(), (juce::Array<AudioTrack*> { c, b }));

    // Identifiers that name no audio track are skipped.
    a->state.setProperty ("ghostTracks", a->state.getProperty ("ghostTracks").toString() + ",1300,99999", nullptr);
    EXPECT_EQ (a->getGhostTrackList(), (juce::Array<AudioTrack*> { c, b }));

    a->setGhostTrackShown (c, false);
    a->setGhostTrackShown (b, false);
    EXPECT_EQ (a->state.getProperty ("ghostTracks").toString(), "1300,99999");

    a->state.setProperty ("ghostTracks", "", nullptr);
    EXPECT_FALSE (a->state.hasProperty ("ghostTracks"));
}
