#include "TrackTestSupport.h"

#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using TrackOutputTests = TracksFixture;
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
