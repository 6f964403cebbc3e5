#include "ostrel_MidiLearnState.h"

namespace ostrel::engine
{
    MidiLearnState::MidiLearnState (Engine& e)
        : engine (e)
    {
    }
    MidiLearnState::~MidiLearnState() = default;

    void MidiLearnState::setActive (bool shouldBeActive)
    {
        if (active != shouldBeActive)
        {
            active = shouldBeActive;
            listeners.call ([shouldBeActive] (Listener& l)
                            { l.learnModeChanged (shouldBeActive); });
        }
    }

    MidiLearnState::Listener::Listener (MidiLearnState& s)
        : ownerState (s)
    {
        ownerState.listeners.add (this);
    }
    MidiLearnState::Listener::~Listener() { ownerState.listeners.remove (this); }
} // namespace ostrel::engine
