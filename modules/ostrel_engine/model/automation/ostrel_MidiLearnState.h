#pragma once

#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine-wide MIDI-learn mode and the listeners that show it. */
    class MidiLearnState
    {
    public:
        explicit MidiLearnState (Engine&);
        ~MidiLearnState();

        /** Registers itself with the state when made and removes itself when destroyed. */
        class Listener
        {
        public:
            explicit Listener (MidiLearnState&);
            virtual ~Listener();

            virtual void learnModeChanged (bool active) = 0;
            /** 0: an assignment was made; 1: one was removed. */
            virtual void learnAssignmentChanged (int /*change*/) {}

            MidiLearnState& ownerState;
        };

        bool isActive() const noexcept { return active; }
        void setActive (bool);

        Engine& engine;

    private:
        juce::ListenerList<Listener> listeners;
        bool active = false;

        JUCE_DECLARE_NON_COPYABLE (MidiLearnState)
    };
} // namespace ostrel::engine
