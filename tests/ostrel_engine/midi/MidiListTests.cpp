#include <gtest/gtest.h>

#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_MidiSysexEvent.h>

using namespace ostrel::engine;

namespace
{
    juce::ValueTree parse (const char* xml)
    {
        return juce::ValueTree::fromXml (xml);
    }

    /** "start+length" of every note, in sorted order. */
    juce::String describeNotes (const MidiList& list)
    {
        juce::StringArray parts;

        for (auto* n : list.getNotes())
            parts.add (juce::String (n->getStartBeat().inBeats()) + "+" + juce::String (n->getLengthBeats().inBeats()));

        return parts.joinIntoString (" ");
    }

    juce::String describeControllers (const MidiList& list)
    {
        juce::StringArray parts;

        for (auto* e : list.getControllerEvents())
            parts.add (juce::String (e->getBeatPosition().inBeats()));

        return parts.joinIntoString (" ");
    }

    const juce::Identifier channelNumber ("channelNumber");
} // namespace

TEST (MidiListTests, ChannelVersionAndTypesOfTheStoredAttributes)
{
    MidiList fresh;
    EXPECT_EQ (static_cast<int> (fresh.state.getProperty ("ver")), 1);
    EXPECT_FALSE (fresh.state.hasProperty (channelNumber));
    EXPECT_FALSE (fresh.getMidiChannel().isValid());
    EXPECT_EQ (static_cast<int> (MidiList::createDefaultState().getProperty (channelNumber)), 1);

    // Text from an edit file becomes numbers once; numbers are left as they are.
    auto tree = parse ("<SEQUENCE channelNumber='0'><NOTE p='60' b='1.5' l='2' v='100' c='3'><PITCHBEND b='0.5' v='0.25'/></NOTE>"
                       "<CONTROL b='2' type='7' val='12800'/><OTHER x='1'/></SEQUENCE>");
    tree.getChild (0).setProperty ("v", 90, nullptr);
    MidiList list (tree, nullptr);

    EXPECT_EQ (list.getMidiChannel(), MidiChannel (1)) << "a stored 0 reads as channel 1";
    EXPECT_EQ (static_cast<int> (tree.getProperty ("ver")), 1);
    const auto note = tree.getChild (0);
    EXPECT_TRUE (note.getProperty ("p").isInt());
    EXPECT_TRUE (note.getProperty ("b").isDouble());
    EXPECT_TRUE (note.getChild (0).getProperty ("v").isDouble());
    EXPECT_TRUE (tree.getChild (1).getProperty ("type").isInt());
    EXPECT_TRUE (tree.getChild (2).getProperty ("x").isString()) << "other elements are not touched";

    ASSERT_EQ (list.getNotes().size(), 1);
    EXPECT_EQ (list.getNotes()[0]->getNoteNumber(), 60);
    EXPECT_EQ (list.getNotes()[0]->getVelocity(), 90);
    EXPECT_EQ (list.getControllerEvents().size(), 1);
    EXPECT_EQ (list.getSysexEvents().size(), 0);

    // Another list made on the same tree shows the same content.
    MidiList again (tree, nullptr);
    EXPECT_EQ (describeNotes (again), "1.5+2");
}

TEST (MidiListTests, EventsReadClampedAndWriteOnlyWhatChanges)
{
    MidiNote odd (parse ("<NOTE p='200' v='-5' l='-1' b='2'/>"));
    EXPECT_EQ (odd.getNoteNumber(), 127);
    EXPECT_EQ (odd.getVelocity(), 0);
    EXPECT_EQ (odd.getLengthBeats().inBeats(), 0.0);

    auto created = MidiNote::createNoteValueTree (200, 1.0, -1.0, 100, 0);
    EXPECT_EQ (static_cast<int> (created.getProperty ("p")), 200) << "stored as given";
    EXPECT_EQ (static_cast<double> (created.getProperty ("l")), 0.0);

    juce::UndoManager um;
    MidiNote note (MidiNote::createNoteValueTree (60, 1.0, 1.0, 100, 0));
    note.setStartAndLength (-2.0, 0.0, &um);
    EXPECT_EQ (static_cast<double> (note.state.getProperty ("b")), 0.0);
    EXPECT_EQ (static_cast<double> (note.state.getProperty ("l")), 1.0 / 960.0);

    um.beginNewTransaction();
    um.clearUndoHistory();
    note.setVelocity (100, &um);
    EXPECT_FALSE (um.canUndo()) << "the same velocity writes nothing";
    note.setVelocity (300, &um);
    EXPECT_EQ (static_cast<int> (note.state.getProperty ("v")), 127);

    MidiControllerEvent controller (MidiControllerEvent::createControllerEvent (1.0, 7, 100));
    controller.setBeatPosition (-1.0, nullptr);
    EXPECT_EQ (controller.getBeatPosition().inBeats(), 0.0);
    EXPECT_FALSE (controller.state.hasProperty ("metadata"));
    EXPECT_EQ (static_cast<int> (MidiControllerEvent::createControllerEvent (0, 4097, 0, 3).getProperty ("metadata")), 3);

    const juce::uint8 bytes[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    auto sysexTree = MidiSysexEvent::createSysexValueTree (juce::MidiMessage (bytes, 6, 0.0), 2.0);
    EXPECT_EQ (sysexTree.getProperty ("data").toString(), "f07e7f0901f7");

    MidiSysexEvent sysex (sysexTree);
    EXPECT_EQ (sysex.getMessage().getRawDataSize(), 6);
    EXPECT_EQ (sysex.getMessage().getTimeStamp(), 2.0);

    // Damaged data keeps the last good message; only the time follows.
    for (auto bad : { "", "zz", "f07", "907f40" })
    {
        sysex.state.setProperty ("data", bad, nullptr);
        sysex.state.setProperty ("time", 3.0, nullptr);
        sysex.updateMessage();
        EXPECT_EQ (sysex.getMessage().getRawDataSize(), 6) << bad;
        EXPECT_EQ (sysex.getMessage().getTimeStamp(), 3.0) << bad;
    }

    sysex.setBeatPosition (-3.0, nullptr);
    EXPECT_EQ (static_cast<double> (sysex.state.getProperty ("time")), 0.0);
}

TEST (MidiListTests, SortedAccessAndFirstAndLastBeats)
{
    MidiList list;
    EXPECT_EQ (list.getFirstBeat(), 172800.0);
    EXPECT_EQ (list.getLastBeat(), 0.0);

    list.addNote (60, 2.0, 1.0, 100, 0, nullptr);
    auto* long_ = list.addNote (62, 0.0, 10.0, 100, 0, nullptr);
    ASSERT_NE (long_, nullptr);
    EXPECT_EQ (describeNotes (list), "0+10 2+1");
    EXPECT_EQ (list.getLastBeat(), 3.0) << "the end of the note that starts last";
    EXPECT_EQ (list.getNoteFor (long_->state), long_);

    // A moved note is sorted again.
    long_->state.setProperty ("b", 5.0, nullptr);
    EXPECT_EQ (describeNotes (list), "2+1 5+10");

    list.addControllerEvent (0.5, 7, 0, nullptr);
    const juce::uint8 bytes[] = { 0xf0, 0x01, 0xf7 };
    list.addSysExEvent (juce::MidiMessage (bytes, 3, 0.0), 20.0, nullptr);
    EXPECT_EQ (list.getFirstBeat(), 0.5);
    EXPECT_EQ (list.getLastBeat(), 20.0);

    list.removeAllNotes (nullptr);
    EXPECT_TRUE (list.getNotes().isEmpty());
    EXPECT_EQ (list.getControllerEvents().size(), 1);

    list.clear (nullptr);
    EXPECT_EQ (list.state.getNumChildren(), 0);
    EXPECT_TRUE (list.getSysexEvents().isEmpty());
}

TEST (MidiListTests, MovingAllPositions)
{
    juce::UndoManager um;
    MidiList list (parse ("<SEQUENCE><NOTE p='60' b='2' l='3'/><CONTROL b='1' type='7' val='0'/><SYSEX time='2' data='f001f7'/></SEQUENCE>"), &um);
    um.clearUndoHistory();

    list.moveAllBeatPositions (0.0, &um);
    EXPECT_FALSE (um.canUndo()) << "nothing for 0";

    list.moveAllBeatPositions (-5.0, &um);
    EXPECT_EQ (describeNotes (list), "0+3") << "kept at 0, length unchanged";
    EXPECT_EQ (describeControllers (list), "0");
    EXPECT_EQ (list.getSysexEvents()[0]->getMessage().getTimeStamp(), 0.0);

    um.beginNewTransaction();
    list.moveAllBeatPositions (1.5, &um);
    EXPECT_EQ (describeNotes (list), "1.5+3");
    EXPECT_EQ (list.getSysexEvents()[0]->getMessage().getTimeStamp(), 1.5);

    um.undo();
    EXPECT_EQ (describeNotes (list), "0+3");
}

TEST (MidiListTests, TrimmingOutsideARange)
{
    MidiList list (parse ("<SEQUENCE><NOTE p='1' b='7.99995' l='1'/><NOTE p='2' b='3' l='2'/><NOTE p='3' b='2' l='2.00005'/>"
                          "<NOTE p='4' b='5' l='1'/><NOTE p='5' b='7' l='3'/>"
                          "<CONTROL b='8' type='7' val='0'/><CONTROL b='4' type='7' val='0'/><CONTROL b='3.9' type='7' val='0'/>"
                          "<SYSEX time='8' data='f001f7'/><SYSEX time='6' data='f001f7'/></SEQUENCE>"),
                   nullptr);

    list.trimOutside (4.0, 8.0, nullptr);
    EXPECT_EQ (describeNotes (list), "4+1 5+1 7+1");
    EXPECT_EQ (describeControllers (list), "4");
    ASSERT_EQ (list.getSysexEvents().size(), 1);
    EXPECT_EQ (list.getSysexEvents()[0]->getMessage().getTimeStamp(), 6.0);
}

TEST (MidiListTests, CopyingAndAddingFromAnotherList)
{
    MidiList source (parse ("<SEQUENCE channelNumber='5'><NOTE p='60' b='1' l='1'><PRESSURE b='0' v='0.5'/></NOTE>"
                            "<CONTROL b='2' type='7' val='0'/></SEQUENCE>"),
                     nullptr);

    juce::UndoManager um;
    MidiList target (MidiList::createDefaultState(), &um);
    target.addNote (50, 0.0, 1.0, 100, 0, nullptr);
    um.clearUndoHistory();

    target.addFrom (source, &um);
    EXPECT_EQ (describeNotes (target), "0+1 1+1");
    EXPECT_EQ (target.getControllerEvents().size(), 1);
    EXPECT_EQ (target.getNotes()[1]->state.getNumChildren(), 1) << "expression comes along";
    EXPECT_EQ (target.getMidiChannel(), MidiChannel (1)) << "adding keeps this list's attributes";

    um.undo();
    EXPECT_EQ (describeNotes (target), "0+1");

    target.addFrom (target, &um);
    EXPECT_EQ (describeNotes (target), "0+1") << "adding a list to itself does nothing";

    // Another list over the same tree is copied first, then appended.
    MidiList sameTree (target.state, nullptr);
    target.addFrom (sameTree, nullptr);
    EXPECT_EQ (describeNotes (target), "0+1 0+1");

    target.importedName = "take";
    target.copyFrom (source);
    EXPECT_EQ (describeNotes (target), "1+1");
    EXPECT_EQ (target.getMidiChannel(), MidiChannel (5));
    EXPECT_TRUE (target.importedName.isEmpty());
}
