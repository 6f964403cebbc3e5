#include "ostrel_MIDITrackerModifier.h"

namespace ostrel::engine
{
    MIDITrackerModifier::MIDITrackerModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    MIDITrackerModifier::~MIDITrackerModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String MIDITrackerModifier::getName() const
    {
        return TRANS ("MIDI Tracker Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr MIDITrackerModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }
} // namespace ostrel::engine
