#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_QuantisationType.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    /** At the default 120 bpm a beat lasts 0.5 s. */
    class MidiClipTests : public TracksFixture
    {
    protected:
        static MidiClip& midiClip (const Edit& edit, juce::uint64 id)
        {
            auto* c = dynamic_cast<MidiClip*> (findClipForID (edit, EditItemID::fromRawID (id)));
            EXPECT_NE (c, nullptr) << id;
            return *c;
        }

        /** "start+length" of every note, in sorted order. */
        static juce::String describeNotes (const MidiList& list)
        {
            juce::StringArray parts;

            for (auto* n : list.getNotes())
                parts.add (juce::String (n->getStartBeat().inBeats()) + "+" + juce::String (n->getLengthBeats().inBeats()));

            return parts.joinIntoString (" ");
        }
    };
} // namespace

TEST_F (MidiClipTests, TheSequenceIsTheCurrentTake)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' quantisation='1/16 beat'/>"
                          "<MIDICLIP id='5002' start='4' length='2' currentTake='1'><TAKES><SEQUENCE><NOTE p='1' b='0' l='1'/></SEQUENCE>"
                          "<SEQUENCE><NOTE p='2' b='1' l='1'/></SEQUENCE></TAKES></MIDICLIP></TRACK></EDIT>");

    // A clip without content gets an empty sequence, and its settings' children.
    auto& empty = midiClip (*edit, 5001);
    EXPECT_TRUE (empty.state.getChildWithName ("SEQUENCE").isValid());
    EXPECT_TRUE (empty.state.getChildWithName ("QUANTISATION").isValid());
    EXPECT_TRUE (empty.state.getChildWithName ("GROOVE").isValid());
    EXPECT_EQ (empty.currentTake.get(), 0);
    EXPECT_EQ (empty.getSequence().state, empty.state.getChildWithName ("SEQUENCE"));
    EXPECT_EQ (empty.getQuantisation().getTypeName (false), "1/16 beat") << "the older property's grid";

    auto& takes = midiClip (*edit, 5002);
    ASSERT_EQ (takes.getSequence().getNotes().size(), 1);
    EXPECT_EQ (takes.getSequence().getNotes()[0]->getNoteNumber(), 2);

    takes.currentTake = 5;
    EXPECT_EQ (takes.getSequence().getNotes()[0]->getNoteNumber(), 1) << "a take out of range falls back to the first";

    // A take removed from the tree leaves the take lists.
    auto takesTree = takes.state.getChildWithName ("TAKES");
    takesTree.removeChild (0, nullptr);
    EXPECT_EQ (takes.getSequence().getNotes()[0]->getNoteNumber(), 2);
}

TEST_F (MidiClipTests, ALoopingClipUnrollsItsTakeOverTheLoop)
{
    // Loop from beat 1, two beats long; the clip lasts four beats.
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' loopStartBeats='1' loopLengthBeats='2'>"
                          "<SEQUENCE><NOTE p='60' b='0.5' l='1'/><NOTE p='61' b='2.5' l='1'/><NOTE p='62' b='3' l='0.5'/>"
                          "<CONTROL b='1.5' type='7' val='0'/></SEQUENCE></MIDICLIP>"
                          "<MIDICLIP id='5002' start='4' length='2'/></TRACK></EDIT>");
    auto& clip = midiClip (*edit, 5001);

    auto& looped = clip.getSequenceLooped();
    EXPECT_NE (&looped, &clip.getSequence());
    EXPECT_EQ (describeNotes (looped), "0+0.5 1.5+0.5 2+0.5 3.5+0.5");
    ASSERT_EQ (looped.getControllerEvents().size(), 2);
    EXPECT_EQ (looped.getControllerEvents()[1]->getBeatPosition().inBeats(), 2.5);
    EXPECT_EQ (&clip.getSequenceLooped(), &looped) << "kept until something changes";

    // A new note, or a new loop, gives a new unrolled list.
    clip.getSequence().addNote (70, 1.25, 0.25, 100, 0, &edit->getUndoManager());
    EXPECT_EQ (describeNotes (clip.getSequenceLooped()), "0+0.5 0.25+0.25 1.5+0.5 2+0.5 2.25+0.25 3.5+0.5");

    clip.loopLengthBeats = core::BeatDuration::fromBeats (4.0);
    EXPECT_EQ (describeNotes (clip.getSequenceLooped()), "0+0.5 0.25+0.25 1.5+1 2+0.5");

    auto& plain = midiClip (*edit, 5002);
    EXPECT_EQ (&plain.getSequenceLooped(), &plain.getSequence()) << "without a loop, the take itself";
}

TEST_F (MidiClipTests, NotePositionsFollowTheClipAndItsQuantisation)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='1' length='2' offset='0.5'>"
                          "<SEQUENCE><NOTE p='60' b='1.3' l='1'/></SEQUENCE></MIDICLIP></TRACK></EDIT>");
    auto& clip = midiClip (*edit, 5001);
    auto* note = clip.getSequence().getNotes()[0];

    // The content starts at 0.5 s (beat 1): the note plays from beat 2.3.
    EXPECT_DOUBLE_EQ (note->getEditStartTime (clip).inSeconds(), 1.15);
    EXPECT_DOUBLE_EQ (note->getEditEndTime (clip).inSeconds(), 1.65);
    EXPECT_DOUBLE_EQ (note->getQuantisedStartBeat (clip), 1.3);

    QuantisationType quarter;
    quarter.type = "1/4 beat";
    clip.setQuantisation (quarter);
    EXPECT_DOUBLE_EQ (note->getEditStartTime (clip).inSeconds(), 1.125) << "moved to beat 2.25";
    EXPECT_DOUBLE_EQ (note->getEditEndTime (clip).inSeconds(), 1.625) << "the length is kept";
    EXPECT_DOUBLE_EQ (note->getQuantisedStartBeat (clip), 1.25);

    // The same grid with another strength is not taken over.
    QuantisationType weaker;
    weaker.type = "1/4 beat";
    weaker.setAmount (0.5f);
    clip.setQuantisation (weaker);
    EXPECT_EQ (clip.getQuantisation().amount.get(), 1.0f);
}
