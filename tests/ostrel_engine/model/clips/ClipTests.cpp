#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using ClipTests = TracksFixture;

    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    core::TimeDuration length (double s) { return core::TimeDuration::fromSeconds (s); }
} // namespace

TEST_F (ClipTests, PositionsAreKeptWithinTheEditsLimits)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='10' length='5' offset='1'/>"
                          "<MIDICLIP id='5002' start='0' length='-3' disabled='1'/><CLIP type='midi' start='0' length='1'/></TRACK></EDIT>");
    auto* t = dynamic_cast<ClipTrack*> (track (*edit, "a"));
    ASSERT_EQ (t->getClips().size(), 2) << "an old CLIP element is not a clip element";
    auto& clip = *t->findClipForID (EditItemID::fromRawID (5001));
    auto& odd = *t->findClipForID (EditItemID::fromRawID (5002));

    EXPECT_DOUBLE_EQ (odd.getPosition().getLength().inSeconds(), 0.0) << "a negative length reads as 0";
    EXPECT_TRUE (odd.disabled.get());

    auto check = [&clip] (double start, double end, double offset)
    {
        const auto p = clip.getPosition();
        return p.getStart().inSeconds() == start && p.getEnd().inSeconds() == end && p.offset.inSeconds() == offset;
    };

    clip.setPosition ({ core::TimeRange::between (secs (-5.0), secs (10.0)), length (-1.0) });
    EXPECT_TRUE (check (0, 10, 0));

    clip.setStart (secs (2.0), true, false);
    EXPECT_TRUE (check (2, 10, 2)) << "the content stays in place";
    clip.setStart (secs (1.0), false, true);
    EXPECT_TRUE (check (1, 9, 2));
    clip.setEnd (secs (10.0), false);
    EXPECT_TRUE (check (1, 10, 1)) << "lengthening without sync lowers the offset";
    clip.setEnd (secs (0.0), true);
    EXPECT_TRUE (check (1, 1, 1));
    clip.setLength (length (3.0));
    EXPECT_TRUE (check (1, 4, 1));

    clip.trimAwayOverlap (core::TimeRange::between (secs (0.0), secs (2.0)));
    EXPECT_TRUE (check (2, 4, 2));
    clip.trimAwayOverlap (core::TimeRange::between (secs (0.0), secs (10.0)));
    EXPECT_TRUE (check (2, 4, 2)) << "a range covering the whole clip changes nothing";

    clip.setStart (secs (172700.0), false, true);
    EXPECT_TRUE (check (172700, 172702, 2));
    clip.setStart (secs (500000.0), false, true);
    EXPECT_TRUE (check (172800, 172800, 2));

    clip.setSpeedRatio (0.0);
    EXPECT_DOUBLE_EQ (clip.getSpeedRatio(), 0.01);
    clip.setSpeedRatio (50.0);
    EXPECT_DOUBLE_EQ (clip.getSpeedRatio(), 20.0);
}

TEST_F (ClipTests, ColoursNamesAndTheClipObjectOfAnElement)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' name='c' start='0' length='1'/></TRACK></EDIT>");
    auto* t = dynamic_cast<ClipTrack*> (track (*edit, "a"));
    Clip::Ptr clip = t->getClips().getFirst();
    auto& um = edit->getUndoManager();

    EXPECT_EQ (clip->getDefaultColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (clip->getColour(), clip->getDefaultColour());
    clip->setColour (juce::Colours::blue);
    EXPECT_EQ (clip->getColour(), juce::Colours::blue);
    clip->setColour (juce::Colours::transparentBlack);
    EXPECT_FALSE (clip->state.hasProperty ("colour"));
    EXPECT_EQ (clip->getColour(), clip->getDefaultColour());

    um.beginNewTransaction();
    clip->setName ("c");
    EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 0);
    clip->setName ("d");
    EXPECT_EQ (clip->getName(), "d");
    EXPECT_EQ (clip->getSelectableDescription(), "MIDI Clip - \"d\"");

    // Removed and restored, the element gets its object back.
    clip->removeFromParent();
    EXPECT_TRUE (t->getClips().isEmpty());
    EXPECT_EQ (clip->getParent(), nullptr);
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (t->getClips().getFirst(), clip.get());
    EXPECT_EQ (clip->getTrack(), t);
}
