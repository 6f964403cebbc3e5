#include "../model/tracks/TrackTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_MidiSysexEvent.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    std::unique_ptr<MidiList> listOnChannel (int channel)
    {
        auto list = std::make_unique<MidiList> (MidiList::createDefaultState(), nullptr);
        list->setMidiChannel (MidiChannel (channel));
        return list;
    }

    juce::MidiMessage at (juce::MidiMessage m, double time)
    {
        m.setTimeStamp (time);
        return m;
    }

    class MidiListImportTests : public TracksFixture
    {
    };
} // namespace

TEST_F (MidiListImportTests, TakesItsChannelsEventsAndSysExAndNamesTheList)
{
    const juce::uint8 sysexData[] = { 0x7e, 0x01 };
    juce::MidiMessageSequence seq;
    seq.addEvent (at (juce::MidiMessage::createSysExMessage (sysexData, 2), 0.5));
    seq.addEvent (at (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 1.0));
    seq.addEvent (at (juce::MidiMessage::noteOff (3, 64), 3.0));
    seq.addEvent (at (juce::MidiMessage::noteOn (4, 40, (juce::uint8) 90), 1.0)); // another channel
    seq.addEvent (at (juce::MidiMessage::noteOn (3, 70, (juce::uint8) 50), 2.0));  // no note-off
    seq.addEvent (at (juce::MidiMessage::controllerEvent (3, 7, 100), 2.0));
    seq.addEvent (at (juce::MidiMessage::pitchWheel (3, 9000), 2.5));
    seq.addEvent (at (juce::MidiMessage::aftertouchChange (3, 64, 33), 2.5));
    seq.addEvent (at (juce::MidiMessage::channelPressureChange (3, 20), 2.5));
    seq.addEvent (at (juce::MidiMessage::programChange (3, 0), 2.5));
    seq.addEvent (at (juce::MidiMessage::programChange (3, 1), 2.75));
    seq.updateMatchedPairs();

    auto list = listOnChannel (3);
    list->importMidiSequence (seq, nullptr, 0.0, nullptr);

    // Without an edit the time stamps are beats.
    const auto& notes = list->getNotes();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_EQ (notes[0]->getNoteNumber(), 64);
    EXPECT_DOUBLE_EQ (notes[0]->getStartBeat().inBeats(), 1.0);
    EXPECT_DOUBLE_EQ (notes[0]->getLengthBeats().inBeats(), 2.0);
    EXPECT_DOUBLE_EQ (notes[1]->getLengthBeats().inBeats(), 0.0) << "a note without note-off has no length";

    juce::StringArray controllers;

    for (auto* c : list->getControllerEvents())
        controllers.add (juce::String (c->getType()) + ":" + juce::String (c->getControllerValue()) + ":" + juce::String (c->getMetadata()));

    controllers.sort (false);
    EXPECT_EQ (controllers.joinIntoString (" "), "4097:0:0 4097:128:0 4100:4224:64 4101:9000:0 4103:2560:0 7:12800:0");

    ASSERT_EQ (list->getSysexEvents().size(), 1);
    EXPECT_DOUBLE_EQ (list->getSysexEvents()[0]->getBeatPosition().inBeats(), 0.5);

    EXPECT_EQ (list->importedName, "SysEx") << "a program names only a list that has no name yet";

    // Importing again appends.
    list->importMidiSequence (seq, nullptr, 0.0, nullptr);
    EXPECT_EQ (list->getNotes().size(), 4);
}

TEST_F (MidiListImportTests, NamesDrumAndPlainChannelsAndConvertsEditTimesFromTheOffset)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (at (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 3.0));
    seq.addEvent (at (juce::MidiMessage::noteOff (10, 36), 4.0));
    seq.updateMatchedPairs();

    auto drums = listOnChannel (10);
    auto edit = Edit::createEdit (*engine, Edit::forEditing); // 120 bpm: two beats a second
    drums->importMidiSequence (seq, edit.get(), 1.0, nullptr);

    EXPECT_EQ (drums->importedName, "Drums");
    ASSERT_EQ (drums->getNotes().size(), 1);
    EXPECT_DOUBLE_EQ (drums->getNotes()[0]->getStartBeat().inBeats(), 4.0);
    EXPECT_DOUBLE_EQ (drums->getNotes()[0]->getLengthBeats().inBeats(), 2.0);

    auto other = listOnChannel (5);
    other->importMidiSequence (seq, nullptr, 0.0, nullptr);
    EXPECT_TRUE (other->getNotes().isEmpty());
    EXPECT_EQ (other->importedName, "channel 5");

    juce::MidiMessageSequence programs;
    programs.addEvent (at (juce::MidiMessage::programChange (5, 1), 0.0));
    programs.addEvent (at (juce::MidiMessage::programChange (5, 0), 1.0));
    other->importMidiSequence (programs, nullptr, 0.0, nullptr);
    EXPECT_EQ (other->importedName, "channel 5") << "a name, once given, stays";

    auto named = listOnChannel (5);
    named->importMidiSequence (programs, nullptr, 0.0, nullptr);
    EXPECT_EQ (named->importedName, juce::MidiMessage::getGMInstrumentName (1)) << "named after its first program";
}
