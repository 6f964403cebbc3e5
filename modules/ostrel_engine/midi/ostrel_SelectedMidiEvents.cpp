#include "ostrel_SelectedMidiEvents.h"

#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_MidiSysexEvent.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

namespace ostrel::engine
{
    namespace
    {
        template <typename EventType>
        void removeEntriesOf (juce::Array<EventType*>& selected, const EventType* event)
        {
            for (int i = selected.size(); --i >= 0;)
                if (selected.getUnchecked (i) == event)
                    selected.remove (i);
        }
    } // namespace

    SelectedMidiEvents::SelectedMidiEvents (juce::Array<MidiClip*> clipsToUse)
        : clips (std::move (clipsToUse))
    {
    }

    SelectedMidiEvents::~SelectedMidiEvents()
    {
        notifyListenersOfDeletion();
    }

    juce::String SelectedMidiEvents::getSelectableDescription()
    {
        return TRANS ("MIDI Events");
    }

    void SelectedMidiEvents::selectionStatusChanged (bool isNowSelected)
    {
        if (! anythingSelected())
            SelectionManager::deselectEverywhere (this);

        if (! isNowSelected)
        {
            selectedNotes.clear();
            selectedSysexEvents.clear();
            selectedControllerEvents.clear();
            changed();
        }
    }

    void SelectedMidiEvents::changed()
    {
        Selectable::changed();
        sendChangeMessage();
    }

    //==============================================================================
    MidiClip* SelectedMidiEvents::clipForEvent (const MidiNote* note) const
    {
        for (auto* c : clips)
            if (c->getSequence().getNotes().contains (const_cast<MidiNote*> (note)))
                return c;

        return nullptr;
    }

    MidiClip* SelectedMidiEvents::clipForEvent (const MidiSysexEvent* event) const
    {
        for (auto* c : clips)
            if (c->getSequence().getSysexEvents().contains (const_cast<MidiSysexEvent*> (event)))
                return c;

        return nullptr;
    }

    MidiClip* SelectedMidiEvents::clipForEvent (const MidiControllerEvent* event) const
    {
        for (auto* c : clips)
            if (c->getSequence().getControllerEvents().contains (const_cast<MidiControllerEvent*> (event)))
                return c;

        return nullptr;
    }

    //==============================================================================
    void SelectedMidiEvents::addSelectedEvent (MidiNote* note, bool addToCurrent)
    {
        if (! addToCurrent)
            selectedNotes.clear();

        if (note != nullptr)
        {
            if (clipForEvent (note) == nullptr)
                return;

            if (! isNoteSelected (*note))
                selectedNotes.add (note);
        }

        changed();

        if (! selectedNotes.isEmpty())
            refreshSelectionManagers();
        else
            SelectionManager::deselectEverywhere (this);

        if (! selectedSysexEvents.isEmpty())
        {
            selectedSysexEvents.clear();
            refreshSelectionManagers();
        }

        if (! selectedControllerEvents.isEmpty())
        {
            selectedControllerEvents.clear();
            refreshSelectionManagers();
        }
    }

    void SelectedMidiEvents::removeSelectedEvent (const MidiNote* note)
    {
        if (note != nullptr)
        {
            removeEntriesOf (selectedNotes, note);
            changed();
        }

        if (! anythingSelected())
            SelectionManager::deselectEverywhere (this);
    }

    void SelectedMidiEvents::removeSelectedEvent (const MidiSysexEvent* event)
    {
        if (event != nullptr)
        {
            removeEntriesOf (selectedSysexEvents, event);
            changed();
        }

        if (! anythingSelected())
            SelectionManager::deselectEverywhere (this);
    }

    void SelectedMidiEvents::removeSelectedEvent (const MidiControllerEvent* event)
    {
        if (event != nullptr)
        {
            removeEntriesOf (selectedControllerEvents, event);
            changed();
        }

        if (! anythingSelected())
            SelectionManager::deselectEverywhere (this);
    }

    void SelectedMidiEvents::setSelected (SelectionManager* sm, const juce::Array<MidiNote*>& notes, bool addToCurrent)
    {
        if (! addToCurrent)
            selectedNotes.clear();

        for (auto* n : notes)
            if (n != nullptr && clipForEvent (n) != nullptr && ! isNoteSelected (*n))
                selectedNotes.add (n);

        if (sm != nullptr)
            sm->markChanged();

        changed();

        selectedSysexEvents.clear();
        selectedControllerEvents.clear();

        if (anythingSelected())
        {
            if (sm != nullptr)
                sm->select (this);
        }
        else
        {
            SelectionManager::deselectEverywhere (this);
        }
    }

    bool SelectedMidiEvents::isSelected (const MidiNote* note) const
    {
        if (note == nullptr)
            return false;

        for (auto* sm : SelectionManager::getAllSelectionManagers())
            if (sm->isSelected (this))
                return isNoteSelected (*note);

        return false;
    }

    //==============================================================================
    void SelectedMidiEvents::stepEvents (const TimecodeSnapGrid& grid, int leftRightSteps, int upDownSteps)
    {
        auto* um = getUndoManager();

        if (upDownSteps != 0)
            for (auto* n : selectedNotes)
                n->setNoteNumber (n->getNoteNumber() + upDownSteps, um);

        if (leftRightSteps == 0 || selectedNotes.isEmpty() || clips.isEmpty())
            return;

        auto* firstNote = selectedNotes.getFirst();
        auto* clip = clipForEvent (firstNote);

        if (clip == nullptr)
            return;

        // The 0.01 s nudge keeps a note that lies on a grid line from rounding back onto it.
        auto& tempo = clip->edit.tempoSequence;
        const auto from = firstNote->getEditStartTime (*clip);
        const auto nudged = core::TimePosition::fromSeconds (from.inSeconds() + (leftRightSteps > 0 ? 0.01 : -0.01));
        const auto target = grid.roundTime (nudged, tempo, leftRightSteps > 0 ? 0.9999999999 : 0.0, tempo.isTripletsAtTime (nudged));
        const auto shift = tempo.toBeats (target).inBeats() - tempo.toBeats (from).inBeats();

        for (auto* n : juce::Array<MidiNote*> (selectedNotes))
            if (clipForEvent (n) != nullptr)
                n->setStartAndLength (n->getStartBeat().inBeats() + shift, n->getLengthBeats().inBeats(), um);
    }

    //==============================================================================
    juce::UndoManager* SelectedMidiEvents::getUndoManager() const
    {
        return clips.isEmpty() ? nullptr : &clips.getFirst()->edit.getUndoManager();
    }

    bool SelectedMidiEvents::isNoteSelected (const MidiNote& note) const
    {
        for (auto* n : selectedNotes)
            if (n->state == note.state)
                return true;

        return false;
    }

    bool SelectedMidiEvents::anythingSelected() const
    {
        return ! (selectedNotes.isEmpty() && selectedSysexEvents.isEmpty() && selectedControllerEvents.isEmpty());
    }

    void SelectedMidiEvents::refreshSelectionManagers()
    {
        for (auto* sm : SelectionManager::getAllSelectionManagers())
            if (sm->isSelected (this))
                sm->markChanged();
    }
} // namespace ostrel::engine
