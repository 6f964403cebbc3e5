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

    //==============================================================================
    MIDITrackerModifier::Assignment::Assignment (const MIDITrackerModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , midiTrackerModifierID (m.itemID)
    {
    }

    bool MIDITrackerModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* m = dynamic_cast<const MIDITrackerModifier*> (&source))
            return m->itemID == midiTrackerModifierID;

        return false;
    }
} // namespace ostrel::engine
