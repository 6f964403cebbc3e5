#include "ostrel_MidiList.h"

#include <algorithm>
#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_MidiSysexEvent.h>
#include <ostrel_engine/midi/ostrel_SelectedMidiEvents.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier SEQUENCE ("SEQUENCE"), NOTE ("NOTE"), CONTROL ("CONTROL"), SYSEX ("SYSEX"),
                PITCHBEND ("PITCHBEND"), PRESSURE ("PRESSURE"), TIMBRE ("TIMBRE");
            const juce::Identifier ver ("ver"), channelNumber ("channelNumber"), isComp ("isComp"), p ("p"), b ("b"), l ("l"),
                v ("v"), c ("c"), type ("type"), val ("val"), metadata ("metadata"), time ("time"), data ("data");
        } // namespace IDs

        constexpr double maximumBeat = 172800.0;

        const juce::Identifier& elementTypeOf (const MidiNote*) { return IDs::NOTE; }
        const juce::Identifier& elementTypeOf (const MidiControllerEvent*) { return IDs::CONTROL; }
        const juce::Identifier& elementTypeOf (const MidiSysexEvent*) { return IDs::SYSEX; }

        double positionOf (const MidiNote& n) { return n.getStartBeat().inBeats(); }
        double positionOf (const MidiControllerEvent& e) { return e.getBeatPosition().inBeats(); }
        double positionOf (const MidiSysexEvent& e) { return e.getMessage().getTimeStamp(); }

        /** Text attributes, as read from XML, become the numbers the events work with. */
        void convertAttributes (juce::ValueTree& v, std::initializer_list<const juce::Identifier*> ints, std::initializer_list<const juce::Identifier*> doubles)
        {
            for (auto* id : ints)
                if (auto* value = v.getPropertyPointer (*id); value != nullptr && value->isString())
                    v.setProperty (*id, value->toString().getIntValue(), nullptr);

            for (auto* id : doubles)
                if (auto* value = v.getPropertyPointer (*id); value != nullptr && value->isString())
                    v.setProperty (*id, value->toString().getDoubleValue(), nullptr);
        }

        void convertTypesRecursively (juce::ValueTree v)
        {
            if (v.hasType (IDs::NOTE))
                convertAttributes (v, { &IDs::p, &IDs::v, &IDs::c }, { &IDs::b, &IDs::l });
            else if (v.hasType (IDs::CONTROL))
                convertAttributes (v, { &IDs::type, &IDs::val, &IDs::metadata }, { &IDs::b });
            else if (v.hasType (IDs::PITCHBEND) || v.hasType (IDs::PRESSURE) || v.hasType (IDs::TIMBRE))
                convertAttributes (v, {}, { &IDs::b, &IDs::v });

            for (auto child : v)
                convertTypesRecursively (child);
        }

        /** Removes the trees that are still children of the sequence, one undoable step each. */
        void removeTrees (juce::ValueTree& sequence, const juce::Array<juce::ValueTree>& trees, juce::UndoManager* um)
        {
            for (const auto& t : trees)
                if (const int index = sequence.indexOf (t); index >= 0)
                    sequence.removeChild (index, um);
        }
    } // namespace

    //==============================================================================
    /** The events of one kind, in child order, with a lazily sorted copy of the array. */
    template <typename EventType>
    class MidiList::EventList : public ValueTreeObjectList<EventType>
    {
    public:
        explicit EventList (const juce::ValueTree& sequence)
            : ValueTreeObjectList<EventType> (sequence)
        {
            this->rebuildObjects();
        }

        ~EventList() override
        {
            this->freeObjects();
        }

        const juce::Array<EventType*>& getSortedList()
        {
            const juce::ScopedLock sl (sortLock);

            if (needsSorting)
            {
                needsSorting = false;
                sorted = this->objects;
                std::sort (sorted.begin(), sorted.end(), [] (const EventType* a, const EventType* b)
                           { return positionOf (*a) < positionOf (*b); });
            }

            return sorted;
        }

        /** The event made from the tree, by a search of the object array, or null. */
        EventType* getEventFor (const juce::ValueTree& tree) const
        {
            for (auto* e : this->objects)
                if (e->state == tree)
                    return e;

            return nullptr;
        }

        void markForSorting()
        {
            const juce::ScopedLock sl (sortLock);
            needsSorting = true;
        }

        //==============================================================================
        bool isSuitableType (const juce::ValueTree& v) const override
        {
            return v.hasType (elementTypeOf (static_cast<const EventType*> (nullptr)));
        }

        EventType* createNewObject (const juce::ValueTree& v) override { return new EventType (v); }
        void deleteObject (EventType* e) override { delete e; }
        void newObjectAdded (EventType*) override { markForSorting(); }
        void objectOrderChanged() override { markForSorting(); }

        void objectRemoved (EventType* e) override
        {
            // No selection may keep pointing at an event that is about to be deleted.
            for (auto* sm : SelectionManager::getAllSelectionManagers())
                if (auto* selected = sm->getFirstItemOfType<SelectedMidiEvents>())
                    selected->removeSelectedEvent (e);

            markForSorting();
        }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            auto* e = getEventFor (tree);

            if (e == nullptr)
                return;

            if constexpr (std::is_same_v<EventType, MidiSysexEvent>)
            {
                if (property == IDs::time || property == IDs::data)
                {
                    e->updateMessage();

                    if (property == IDs::time)
                        markForSorting();
                }
            }
            else
            {
                e->updatePropertiesFromState();

                if (property == IDs::b)
                    markForSorting();
            }
        }

    private:
        juce::CriticalSection sortLock;
        bool needsSorting = true;
        juce::Array<EventType*> sorted;
    };

    //==============================================================================
    MidiList::MidiList()
        : state (IDs::SEQUENCE)
    {
        state.setProperty (IDs::ver, 1, nullptr);
        initialise (nullptr);
    }

    MidiList::MidiList (const juce::ValueTree& v, juce::UndoManager* um)
        : state (v)
    {
        jassert (state.hasType (IDs::SEQUENCE));
        state.setProperty (IDs::ver, 1, um);
        convertPropertyTypes();
        initialise (um);
    }

    MidiList::~MidiList()
    {
        sysexList.reset();
        controllerList.reset();
        noteList.reset();
    }

    juce::ValueTree MidiList::createDefaultState()
    {
        return juce::ValueTree (IDs::SEQUENCE, { { IDs::ver, 1 }, { IDs::channelNumber, 1 } });
    }

    void MidiList::initialise (juce::UndoManager* um)
    {
        CRASH_TRACER;

        midiChannel.referTo (state, IDs::channelNumber, um);
        isComp.referTo (state, IDs::isComp, um, false);

        noteList = std::make_unique<EventList<MidiNote>> (state);
        controllerList = std::make_unique<EventList<MidiControllerEvent>> (state);
        sysexList = std::make_unique<EventList<MidiSysexEvent>> (state);
    }

    void MidiList::convertPropertyTypes()
    {
        convertTypesRecursively (state);
    }

    //==============================================================================
    const juce::Array<MidiNote*>& MidiList::getNotes() const { return noteList->getSortedList(); }
    const juce::Array<MidiControllerEvent*>& MidiList::getControllerEvents() const { return controllerList->getSortedList(); }
    const juce::Array<MidiSysexEvent*>& MidiList::getSysexEvents() const { return sysexList->getSortedList(); }

    MidiNote* MidiList::getNoteFor (const juce::ValueTree& noteState) const
    {
        for (auto* n : getNotes())
            if (n->state == noteState)
                return n;

        return nullptr;
    }

    double MidiList::getFirstBeat() const
    {
        double first = maximumBeat;

        if (const auto& notes = getNotes(); ! notes.isEmpty())
            first = std::min (first, notes.getFirst()->getStartBeat().inBeats());

        if (const auto& controllers = getControllerEvents(); ! controllers.isEmpty())
            first = std::min (first, controllers.getFirst()->getBeatPosition().inBeats());

        if (const auto& sysexes = getSysexEvents(); ! sysexes.isEmpty())
            first = std::min (first, sysexes.getFirst()->getMessage().getTimeStamp());

        return first;
    }

    double MidiList::getLastBeat() const
    {
        double last = 0.0;

        if (const auto& notes = getNotes(); ! notes.isEmpty())
            last = std::max (last, notes.getLast()->getEndBeat().inBeats());

        if (const auto& controllers = getControllerEvents(); ! controllers.isEmpty())
            last = std::max (last, controllers.getLast()->getBeatPosition().inBeats());

        if (const auto& sysexes = getSysexEvents(); ! sysexes.isEmpty())
            last = std::max (last, sysexes.getLast()->getMessage().getTimeStamp());

        return last;
    }

    //==============================================================================
    MidiNote* MidiList::addNote (int noteNumber, double startBeat, double lengthInBeats, int velocity, int colourIndex, juce::UndoManager* um)
    {
        auto v = MidiNote::createNoteValueTree (noteNumber, startBeat, lengthInBeats, velocity, colourIndex);
        state.appendChild (v, um);
        return noteList->getEventFor (v);
    }

    MidiNote* MidiList::addNote (const MidiNote& note, juce::UndoManager* um)
    {
        auto v = note.state.createCopy();
        state.appendChild (v, um);
        return noteList->getEventFor (v);
    }

    MidiControllerEvent* MidiList::addControllerEvent (double beat, int controllerType, int controllerValue, juce::UndoManager* um)
    {
        auto v = MidiControllerEvent::createControllerEvent (beat, controllerType, controllerValue);
        state.appendChild (v, um);
        return controllerList->getEventFor (v);
    }

    MidiControllerEvent* MidiList::addControllerEvent (double beat, int controllerType, int controllerValue, int metadata, juce::UndoManager* um)
    {
        auto v = MidiControllerEvent::createControllerEvent (beat, controllerType, controllerValue, metadata);
        state.appendChild (v, um);
        return controllerList->getEventFor (v);
    }

    MidiControllerEvent* MidiList::addControllerEvent (const MidiControllerEvent& event, juce::UndoManager* um)
    {
        auto v = event.state.createCopy();
        state.appendChild (v, um);
        return controllerList->getEventFor (v);
    }

    MidiSysexEvent* MidiList::addSysExEvent (const juce::MidiMessage& message, double beat, juce::UndoManager* um)
    {
        auto v = MidiSysexEvent::createSysexValueTree (message, beat);
        state.appendChild (v, um);
        sysexList->markForSorting();
        return sysexList->getEventFor (v);
    }

    void MidiList::removeChildrenOfType (const juce::Identifier& type, juce::UndoManager* um)
    {
        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (type))
                state.removeChild (i, um);
    }

    void MidiList::removeAllNotes (juce::UndoManager* um) { removeChildrenOfType (IDs::NOTE, um); }
    void MidiList::removeAllControllers (juce::UndoManager* um) { removeChildrenOfType (IDs::CONTROL, um); }
    void MidiList::removeAllSysexes (juce::UndoManager* um) { removeChildrenOfType (IDs::SYSEX, um); }

    void MidiList::clear (juce::UndoManager* um)
    {
        state.removeAllChildren (um);
        importedName = {};
    }

    //==============================================================================
    void MidiList::moveAllBeatPositions (double delta, juce::UndoManager* um)
    {
        if (delta == 0.0)
            return;

        // Copies: each move marks the list for sorting again.
        const auto notes = getNotes();
        const auto controllers = getControllerEvents();
        const auto sysexes = getSysexEvents();

        for (auto* n : notes)
            n->setStartAndLength (n->getStartBeat().inBeats() + delta, n->getLengthBeats().inBeats(), um);

        for (auto* e : controllers)
            e->setBeatPosition (e->getBeatPosition().inBeats() + delta, um);

        for (auto* e : sysexes)
        {
            const auto t = e->getMessage().getTimeStamp() + delta;
            e->state.setProperty (IDs::time, t > 0.0 ? t : 0.0, um);
        }
    }

    void MidiList::trimOutside (double firstBeat, double lastBeat, juce::UndoManager* um)
    {
        constexpr double tolerance = 0.0001;
        juce::Array<juce::ValueTree> toRemove;

        const auto notes = getNotes();

        for (auto* n : notes)
        {
            const auto s = n->getStartBeat().inBeats();
            const auto e = n->getEndBeat().inBeats();

            if (s >= lastBeat - tolerance || e <= firstBeat + tolerance)
            {
                toRemove.add (n->state);
            }
            else if (s < firstBeat || e > lastBeat)
            {
                const auto newStart = std::max (s, firstBeat);
                n->setStartAndLength (newStart, std::min (e, lastBeat) - newStart, um);
            }
        }

        for (auto* e : getControllerEvents())
            if (const auto beat = e->getBeatPosition().inBeats(); beat < firstBeat || beat >= lastBeat)
                toRemove.add (e->state);

        for (auto* e : getSysexEvents())
            if (const auto t = e->getMessage().getTimeStamp(); t < firstBeat || t >= lastBeat)
                toRemove.add (e->state);

        removeTrees (state, toRemove, um);
    }

    void MidiList::copyFrom (const MidiList& other)
    {
        if (&other == this)
            return;

        state.removeAllChildren (nullptr);
        importedName = {};

        if (other.state != state && state.isValid())
        {
            if (other.state.isValid())
                state.copyPropertiesFrom (other.state, nullptr);
            else
                state.removeAllProperties (nullptr);
        }

        addFrom (other, nullptr);
    }

    void MidiList::addFrom (const MidiList& other, juce::UndoManager* um)
    {
        if (&other == this)
            return;

        // Copied first: the other list may be another view of this very tree.
        juce::Array<juce::ValueTree> copies;

        for (const auto& child : other.state)
            copies.add (child.createCopy());

        for (auto& copy : copies)
            state.appendChild (copy, um);
    }
} // namespace ostrel::engine
