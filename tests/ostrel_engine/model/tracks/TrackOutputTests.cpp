#include "AudioTrackTestSupport.h"

#include <ostrel_engine/control_surfaces/ostrel_ControlSurface.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using TrackOutputTests = TracksFixture;
    using TrackOutputDeviceTests = AudioTrackFixture;
}

TEST_F (TrackOutputTests, TrackDestinationsAreReadFromTheTextAndLoopsRefused)
{
    auto edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='one'/><TRACK name='two'/><TRACK name='three'/></EDIT>");
    auto tracks = getTracksOfType<AudioTrack> (*edit, true);
    ASSERT_EQ (tracks.size(), 3);
    auto &one = tracks[0]->getOutput(), &two = tracks[1]->getOutput(), &three = tracks[2]->getOutput();

    EXPECT_TRUE (tracks[0]->state.getChildWithName ("OUTPUTDEVICES").getChildWithName ("DEVICE").isValid());

    auto setText = [] (TrackOutput& output, const juce::String& text)
    {
        output.state.getChildWithName ("DEVICE").setProperty ("name", text, nullptr);
    };

    struct Case
    {
        const char* text;
        AudioTrack* expected;
    };

    const Case cases[] = {
        { "track 2", tracks[1] },
        { "track 3 (Bass 12)", tracks[2] },
        { "Track 2", nullptr },
        { "track 0", nullptr },
        { "track 4", nullptr },
        { "track 1", nullptr }, // itself
        { "(default audio output)", nullptr },
    };

    for (auto& c : cases)
    {
        setText (one, c.text);
        EXPECT_EQ (one.getDestinationTrack(), c.expected) << c.text;
    }

    // one -> two -> three; three -> one would close a loop and is refused.
    setText (one, "track 2");
    setText (two, "track 3");
    EXPECT_TRUE (one.feedsInto (tracks[2]));
    EXPECT_FALSE (two.feedsInto (tracks[0]));

    setText (three, "track 1");
    EXPECT_EQ (three.getDestinationTrack(), nullptr);
    EXPECT_EQ (one.getDestinationTrack(), tracks[1]) << "the earlier route stays";

    // Any change of the routing asks for a new playback graph.
    edit->restartPlaybackPending = false;
    setText (three, "(default MIDI output)");
    EXPECT_TRUE (edit->restartPlaybackPending.load());

    three.setOutputToDefaultDevice (false);
    EXPECT_EQ (three.getOutputName(), "(default audio output)");
    EXPECT_TRUE (edit->getUndoManager().canUndo());
}

TEST_F (TrackOutputDeviceTests, DevicesAreFoundByIdentifierNameOrDefaultText)
{
    auto& speakers = addWaveOutput ("Speakers");
    auto& off = addWaveOutput ("Off", false);
    auto& synth = addMidiOutput ("Synth");
    auto& dm = engine->getDeviceManager();
    dm.defaultWaveOutID = speakers.getDeviceID();
    dm.defaultMidiOutID = synth.getDeviceID();

    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
    auto *a = audioTrack (0), *b = audioTrack (1);
    auto& out = a->getOutput();

    struct Case
    {
        juce::String text;
        OutputDevice* expected;
    };

    const Case cases[] = {
        { "(default audio output)", &speakers },
        { "(default MIDI output)", &synth },
        { synth.getDeviceID(), &synth },
        { "Speakers", &speakers },
        { "speakers", nullptr },
        { "Off", &off },
    };

    for (auto& c : cases)
    {
        setOutputText (*a, c.text);
        EXPECT_EQ (out.getOutputDevice (false), c.expected) << c.text;
        EXPECT_EQ (out.getOutputDevice (true), c.expected) << c.text;
    }

    // Through a destination track, tracing finds the device at the end of the chain.
    setOutputText (*b, "Speakers");
    setOutputText (*a, "track 2");
    EXPECT_EQ (out.getOutputDevice (false), nullptr);
    EXPECT_EQ (out.getOutputDevice (true), &speakers);

    // A disabled device is returned as it is when there is nothing to trace through.
    setOutputText (*b, "Off");
    EXPECT_EQ (out.getOutputDevice (true), &off);
}

TEST_F (TrackOutputDeviceTests, DescriptionsAndDeviceComparisons)
{
    auto& speakers = addWaveOutput ("Speakers");
    auto& synth = addMidiOutput ("Synth");
    engine->getDeviceManager().defaultWaveOutID = speakers.getDeviceID();
    synth.setAlias ("My Synth");

    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK/><TRACK name='Bass'/></EDIT>");
    auto *a = audioTrack (0), *unnamed = audioTrack (1);
    auto& out = a->getOutput();

    setOutputText (*a, "track 3");
    EXPECT_EQ (out.getDescriptiveOutputName(), "Feeds into track 3 (Bass)");
    EXPECT_TRUE (out.outputsToDevice ("Track 3", false));
    EXPECT_TRUE (out.outputsToDevice ("track 3 (Bass)", false));
    EXPECT_FALSE (out.outputsToDevice ("Track 2", false));

    out.setOutputToTrack (unnamed);
    EXPECT_EQ (out.getOutputName(), "track 2");
    EXPECT_EQ (out.getDescriptiveOutputName(), "Feeds into track 2");
    EXPECT_TRUE (out.canPlayAudio()) << "the unnamed track plays to the default audio output";

    out.setOutputToTrack (nullptr);
    EXPECT_EQ (out.getOutputName(), "");
    EXPECT_EQ (out.getDestinationTrack(), nullptr);

    setOutputText (*a, "Synth");
    EXPECT_EQ (out.getDescriptiveOutputName(), "My Synth");
    EXPECT_FALSE (out.canPlayAudio());
    EXPECT_TRUE (out.outputsToDevice ("SYNTH", false));

    setOutputText (*a, "Speakers");
    EXPECT_EQ (out.getDescriptiveOutputName(), "Speakers");
    EXPECT_TRUE (out.canPlayAudio());
    EXPECT_TRUE (out.outputsToDevice ("(default audio output)", true));
    EXPECT_FALSE (out.outputsToDevice ("(default audio output)", false));
    EXPECT_FALSE (out.outputsToDevice ("(default MIDI output)", true));

    setOutputText (*a, "(default audio output)");
    EXPECT_TRUE (out.outputsToDevice ("speakers", true));
    EXPECT_FALSE (out.outputsToDevice ("speakers", false));

    setOutputText (*a, "Unplugged");
    EXPECT_EQ (out.getDescriptiveOutputName(), "Unplugged");
    EXPECT_FALSE (out.canPlayAudio());
}

TEST_F (TrackOutputDeviceTests, PossibleOutputsListTheEnabledDevices)
{
    addWaveOutput ("Speakers");
    addWaveOutput ("Off", false);
    addWaveOutput ("Phones").setAlias ("Cans");
    addMidiOutput ("Synth");
    ControlSurface surface;
    addMidiOutput ("Controller").controlSurface = &surface;
    addMidiOutput ("Drums").setEnabled (false);

    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");

    juce::StringArray names { "kept" }, displayNames { "kept" };
    juce::BigInteger audio, midi;

    TrackOutput::getPossibleOutputDeviceNames ({}, names, displayNames, audio, midi);
    EXPECT_EQ (names, juce::StringArray { "kept" });
    EXPECT_TRUE (audio.isZero() && midi.isZero());

    names.clear();
    displayNames.clear();
    TrackOutput::getPossibleOutputDeviceNames ({ audioTrack (0) }, names, displayNames, audio, midi);

    EXPECT_EQ (names, juce::StringArray ({ "(default audio output)", "(default MIDI output)", "Speakers", "Phones", "Synth" }));
    EXPECT_EQ (displayNames, juce::StringArray ({ "(Default audio output)", "(Default MIDI output)", "Speakers", "Cans", "Synth" }));
    EXPECT_EQ (audio.toString (2), "1101");
    EXPECT_EQ (midi.toString (2), "10010");
}

TEST_F (TrackOutputDeviceTests, SavingStoresTheCurrentNumberOfTheDestination)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/><TRACK name='c'/></EDIT>");
    auto *a = audioTrack (0), *c = audioTrack (2);

    setOutputText (*a, "track 3 (c)");
    ASSERT_EQ (a->getOutput().getDestinationTrack(), c);

    // The destination keeps its identity when the numbers move.
    edit->deleteTrack (audioTrack (1));
    EXPECT_EQ (a->getOutput().getDestinationTrack(), c);
    EXPECT_EQ (a->getOutput().getOutputName(), "track 3 (c)");

    edit->flushState();
    EXPECT_EQ (a->getOutput().getOutputName(), "track 2");
    EXPECT_EQ (a->getOutput().getDestinationTrack(), c);

    // A deleted destination is not rewritten.
    edit->deleteTrack (c);
    EXPECT_EQ (a->getOutput().getDestinationTrack(), nullptr);
    edit->flushState();
    EXPECT_EQ (a->getOutput().getOutputName(), "track 2");
}
