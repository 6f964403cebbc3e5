#include "ostrel_Clipboard.h"

#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

#include <algorithm>

namespace ostrel::engine
{
    namespace
    {
        using Snap = std::function<core::BeatPosition (core::BeatPosition)>;

        /** The beat of the clip's content at the time: from the start of its sequence, counting
            the loop start for a looping clip. */
        double getContentBeatAt (const MidiClip& clip, core::TimePosition time)
        {
            auto& tempo = clip.edit.tempoSequence;
            const auto pos = clip.getPosition();
            auto beat = tempo.toBeats (time).inBeats() - tempo.toBeats (pos.getStart() - pos.getOffset()).inBeats();

            if (clip.isLooping())
                beat += clip.getLoopStartBeats().inBeats();

            return beat;
        }

        /** Whether the content beat lies in the part of the clip that can be seen. */
        bool isInVisibleContent (const MidiClip& clip, double contentBeat)
        {
            auto& tempo = clip.edit.tempoSequence;
            const auto pos = clip.getPosition();
            auto beat = contentBeat - pos.getOffset().inSeconds() * tempo.getBpmAt (pos.getStart()) / 60.0;
            auto length = tempo.toBeats (pos.time).getLength().inBeats();

            if (clip.isLooping())
            {
                beat -= clip.getLoopStartBeats().inBeats();
                length = clip.getLoopLengthBeats().inBeats();
            }

            return beat >= 0.0 && beat < length - 0.001;
        }

        double latestEndOf (const juce::Array<MidiNote*>& notes)
        {
            auto latest = notes.getFirst()->getEndBeat().inBeats();

            for (auto* n : notes)
                latest = std::max (latest, n->getEndBeat().inBeats());

            return latest;
        }

        double applySnap (const Snap& snap, double shift)
        {
            return snap ? snap (core::BeatPosition::fromBeats (shift)).inBeats() : shift;
        }
    } // namespace

    std::pair<juce::Array<MidiNote*>, juce::Array<MidiControllerEvent*>>
        Clipboard::MIDIEvents::pasteIntoClip (MidiClip& clip, const juce::Array<MidiNote*>& selectedNotes,
                                              const juce::Array<MidiControllerEvent*>& selectedEvents, core::TimePosition pasteTime,
                                              const Snap& snap, int controllerType) const
    {
        auto& sequence = clip.getSequence();
        auto* um = &clip.edit.getUndoManager();
        std::pair<juce::Array<MidiNote*>, juce::Array<MidiControllerEvent*>> added;

        if (! notes.empty())
        {
            // Copies of the copies: the content stays as it is.
            std::vector<std::unique_ptr<MidiNote>> copied;

            for (auto& n : notes)
                copied.push_back (std::make_unique<MidiNote> (n.createCopy()));

            auto earliest = copied.front()->getStartBeat().inBeats();

            for (auto& n : copied)
                earliest = std::min (earliest, n->getStartBeat().inBeats());

            auto insertBeat = getContentBeatAt (clip, pasteTime);

            if (! selectedNotes.isEmpty())
                insertBeat = latestEndOf (selectedNotes);

            if (isInVisibleContent (clip, insertBeat))
            {
                const auto shift = applySnap (snap, insertBeat - earliest);

                for (auto& n : copied)
                {
                    n->setStartAndLength (n->getStartBeat().inBeats() + shift, n->getLengthBeats().inBeats(), nullptr);

                    if (auto* newNote = sequence.addNote (*n, um))
                        added.first.add (newNote);
                }
            }
        }

        if (controllers.empty())
            return added;

        std::vector<std::unique_ptr<MidiControllerEvent>> copied;
        juce::Array<int> types;

        for (auto& c : controllers)
        {
            copied.push_back (std::make_unique<MidiControllerEvent> (c.createCopy()));
            types.addIfNotAlreadyThere (copied.back()->getType());
        }

        // One copied lane on its own goes to the lane pasted into.
        if (notes.empty() && controllerType != -1 && types.size() == 1)
        {
            for (auto& e : copied)
                e->setType (controllerType, nullptr);

            types = { controllerType };
        }

        auto earliest = copied.front()->getBeatPosition().inBeats();
        auto latest = earliest;

        for (auto& e : copied)
        {
            earliest = std::min (earliest, e->getBeatPosition().inBeats());
            latest = std::max (latest, e->getBeatPosition().inBeats());
        }

        auto insertBeat = getContentBeatAt (clip, pasteTime);

        if (! selectedNotes.isEmpty())
        {
            insertBeat = latestEndOf (selectedNotes);
        }
        else if (! selectedEvents.isEmpty())
        {
            auto latestSelected = 0.0;

            for (auto* e : selectedEvents)
                if (types.contains (e->getType()))
                    latestSelected = std::max (latestSelected, e->getBeatPosition().inBeats());

            insertBeat = latestSelected + 1.0;
        }

        if (! isInVisibleContent (clip, insertBeat))
            return added;

        const auto shift = applySnap (snap, insertBeat - earliest);

        // The pasted span of the pasted lanes is replaced.
        juce::Array<juce::ValueTree> replaced;

        for (auto* e : sequence.getControllerEvents())
            if (const auto beat = e->getBeatPosition().inBeats();
                types.contains (e->getType()) && beat >= earliest + shift && beat <= latest + shift)
                replaced.add (e->state);

        for (auto& state : replaced)
            sequence.state.removeChild (state, um);

        for (auto& e : copied)
        {
            e->setBeatPosition (e->getBeatPosition().inBeats() + shift, nullptr);

            if (auto* newEvent = sequence.addControllerEvent (*e, um))
                added.second.add (newEvent);
        }

        return added;
    }
} // namespace ostrel::engine
