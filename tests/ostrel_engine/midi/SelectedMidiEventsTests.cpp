#include "../model/edit/ClipEditingTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_SelectedMidiEvents.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** An edit with a focused selection manager, snapping to beats (0.5 s at 120 bpm), and a
        selection object over its MIDI clip 5001. */
    class SelectedMidiEventsTests : public ClipEditingFixture
    {
    protected:
        Edit& loadFocusedEdit (const juce::String& xml)
        {
            events.reset();
            sm.reset();
            heldEdit = loadEdit (xml);
            sm = std::make_unique<SelectionManager> (*engine);
            sm->setEdit (heldEdit.get());
            ui().focusedSelection = sm.get();
            ui().focusedEdit = heldEdit.get();
            heldEdit->getTransport().snapType = TimecodeSnapGrid { 1, 9 };
            events = std::make_unique<SelectedMidiEvents> (juce::Array<MidiClip*> { &midiClip() });
            return *heldEdit;
        }

        void TearDown() override
        {
            ui().focusedSelection = nullptr;
            ui().focusedEdit = nullptr;
            events.reset();
            sm.reset();
            heldEdit.reset();
            ClipEditingFixture::TearDown();
        }

        MidiClip& midiClip() { return dynamic_cast<MidiClip&> (clip (*heldEdit, 5001)); }

        /** The note of the clip with the number. */
        MidiNote* note (int number)
        {
            for (auto* n : midiClip().getSequence().getNotes())
                if (n->getNoteNumber() == number)
                    return n;

            return nullptr;
        }

        /** "number@start" of every note of the clip, by start. */
        juce::String describeNotes()
        {
            juce::StringArray parts;

            for (auto* n : midiClip().getSequence().getNotes())
                parts.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getStartBeat().inBeats()));

            return parts.joinIntoString (" ");
        }

        std::unique_ptr<Edit> heldEdit;
        std::unique_ptr<SelectionManager> sm;
        std::unique_ptr<SelectedMidiEvents> events;
    };

    const char* oneClip = "<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='8'><SEQUENCE>"
                          "<NOTE p='60' b='1' l='1'/><NOTE p='127' b='2' l='1'/><NOTE p='0' b='3.5' l='0.5'/></SEQUENCE></MIDICLIP></TRACK></EDIT>";
} // namespace

TEST_F (SelectedMidiEventsTests, NudgingWithoutSelectedClipsStepsTheSelectedNotes)
{
    struct Case
    {
        const char* direction;
        const char* expected;
    };

    // Selected: 60 at beat 1 and 127 at beat 2; 0 at 3.5 is not. A note on a grid line goes
    // to the next line, not back onto its own.
    for (auto c : { Case { "right", "60@2 127@3 0@3.5" },
                    Case { "nudge left", "60@0 127@1 0@3.5" },
                    Case { "up", "61@1 127@2 0@3.5" },
                    Case { "down", "59@1 126@2 0@3.5" },
                    Case { "sideways", "60@1 127@2 0@3.5" } })
    {
        loadFocusedEdit (oneClip);
        events->setSelected (sm.get(), { note (60), note (127) }, false);
        ASSERT_EQ (sm->getFirstItemOfType<SelectedMidiEvents>(), events.get());

        engine->getUIBehaviour().nudgeSelected (c.direction);
        EXPECT_EQ (describeNotes(), c.expected) << c.direction;
    }

    // Transposing keeps note numbers within 0..127.
    loadFocusedEdit (oneClip);
    events->setSelected (sm.get(), { note (60), note (127), note (0) }, false);
    engine->getUIBehaviour().nudgeSelected ("up");
    EXPECT_EQ (describeNotes(), "61@1 127@2 1@3.5");
    engine->getUIBehaviour().nudgeSelected ("down");
    engine->getUIBehaviour().nudgeSelected ("down");
    EXPECT_EQ (describeNotes(), "59@1 125@2 0@3.5");

    // A step is one undoable change of the edit.
    heldEdit->getUndoManager().beginNewTransaction();
    engine->getUIBehaviour().nudgeSelected ("right");
    EXPECT_EQ (describeNotes(), "59@2 125@3 0@4.5");
    heldEdit->getUndoManager().undo();
    EXPECT_EQ (describeNotes(), "59@1 125@2 0@3.5");
}

TEST_F (SelectedMidiEventsTests, SelectedClipsAreNudgedInsteadOfTheNotes)
{
    loadFocusedEdit (oneClip);
    events->setSelected (sm.get(), { note (60) }, false);
    sm->select (&midiClip(), true);

    engine->getUIBehaviour().nudgeSelected ("right");
    EXPECT_EQ (describeClips (clipTrack (*heldEdit, "a")), "0.5-8.5");
    EXPECT_EQ (describeNotes(), "60@1 127@2 0@3.5");
}

TEST_F (SelectedMidiEventsTests, TheSelectionNeverHoldsNotesThatAreGone)
{
    loadFocusedEdit (oneClip);

    // A note that no clip of the object holds is not selected.
    MidiList elsewhere;
    auto* stranger = elsewhere.addNote (50, 0.0, 1.0, 100, 0, nullptr);
    events->addSelectedEvent (stranger, false);
    EXPECT_TRUE (events->getSelectedNotes().isEmpty());

    events->setSelected (sm.get(), { note (60), note (127), note (60) }, false);
    EXPECT_EQ (events->getSelectedNotes().size(), 2) << "each note once";
    EXPECT_TRUE (events->isSelected (note (60)));
    EXPECT_FALSE (events->isSelected (note (0)));

    // Deleting a selected note takes it out of the selection first; deleting the last one
    // takes the object out of the selection manager.
    auto& sequence = midiClip().getSequence();
    sequence.state.removeChild (note (60)->state, nullptr);
    EXPECT_EQ (events->getSelectedNotes(), juce::Array<MidiNote*> { note (127) });
    EXPECT_TRUE (sm->isSelected (events.get()));

    sequence.state.removeChild (note (127)->state, nullptr);
    EXPECT_TRUE (events->getSelectedNotes().isEmpty());
    EXPECT_FALSE (sm->isSelected (events.get()));

    // Deselected, the object forgets its notes; a note of an object that no manager holds is
    // not selected.
    events->setSelected (sm.get(), { note (0) }, false);
    sm->deselectAll();
    EXPECT_TRUE (events->getSelectedNotes().isEmpty());

    events->addSelectedEvent (note (0), false);
    EXPECT_FALSE (events->isSelected (note (0)));
}
