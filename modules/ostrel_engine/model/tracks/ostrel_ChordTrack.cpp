#include "ostrel_ChordTrack.h"

namespace ostrel::engine
{
    ChordTrack::ChordTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, false)
    {
    }

    ChordTrack::~ChordTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String ChordTrack::getName() const { return Track::getName(); }
    juce::String ChordTrack::getSelectableDescription() { return TRANS ("Chord Track"); }
    bool ChordTrack::canContainPlugin (Plugin*) const { return false; }
} // namespace ostrel::engine
