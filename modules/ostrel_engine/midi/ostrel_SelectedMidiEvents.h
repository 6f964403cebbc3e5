#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class MidiClip;
    class MidiControllerEvent;
    class MidiNote;
    class MidiSysexEvent;
    class SelectionManager;
    class TimecodeSnapGrid;

    /** The selectable object that stands for the MIDI events picked in one or more MIDI clips.

        It neither owns the clips nor the events; the clips' event lists tell it when an event is
        deleted. An event counts only while it is in the current take of one of the clips, and
        two events are the same when they share their element. Every change to the events goes
        through the undo manager of the first clip's edit. Message thread only.
    */
    class SelectedMidiEvents : public Selectable
        , public juce::ChangeBroadcaster
    {
    public:
        /** Takes over the clips; nothing is selected. */
        explicit SelectedMidiEvents (juce::Array<MidiClip*> clips);
        ~SelectedMidiEvents() override;

        juce::String getSelectableDescription() override;

        /** Deselected: the selection is emptied. */
        void selectionStatusChanged (bool isNowSelected) override;

        /** The base's notice, then a change message. */
        void changed() override;

        //==============================================================================
        const juce::Array<MidiClip*>& getClips() const noexcept { return clips; }

        /** The first clip whose current take holds that very event, or null. */
        MidiClip* clipForEvent (const MidiNote*) const;
        MidiClip* clipForEvent (const MidiSysexEvent*) const;
        MidiClip* clipForEvent (const MidiControllerEvent*) const;

        /** Selects a note that one of the clips holds, replacing the selected notes unless
            adding; selecting notes drops selected SysEx and controller events. */
        void addSelectedEvent (MidiNote*, bool addToCurrent);

        /** Forgets the event; with nothing left, leaves every selection manager. */
        void removeSelectedEvent (const MidiNote*);
        void removeSelectedEvent (const MidiSysexEvent*);
        void removeSelectedEvent (const MidiControllerEvent*);

        /** Selects the notes (those the clips hold, once each) and puts this object in the
            selection manager's selection, or takes it out of every selection when none is left. */
        void setSelected (SelectionManager*, const juce::Array<MidiNote*>&, bool addToCurrent);

        /** True while a selection manager holds this object and a note of the same element is
            selected. */
        bool isSelected (const MidiNote*) const;

        const juce::Array<MidiNote*>& getSelectedNotes() const noexcept { return selectedNotes; }

        /** Transposes the selected notes by the up/down steps (kept within 0..127) and moves them
            one line of the snap grid later (positive left/right steps) or earlier (negative). */
        void stepEvents (const TimecodeSnapGrid&, int leftRightSteps, int upDownSteps);

    private:
        juce::Array<MidiClip*> clips;
        juce::Array<MidiNote*> selectedNotes;
        juce::Array<MidiSysexEvent*> selectedSysexEvents;
        juce::Array<MidiControllerEvent*> selectedControllerEvents;

        juce::UndoManager* getUndoManager() const;
        bool isNoteSelected (const MidiNote&) const;
        bool anythingSelected() const;
        void refreshSelectionManagers();

        JUCE_DECLARE_NON_COPYABLE (SelectedMidiEvents)
    };
} // namespace ostrel::engine
