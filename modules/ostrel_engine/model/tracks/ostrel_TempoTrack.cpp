#include "ostrel_TempoTrack.h"

namespace ostrel::engine
{
    TempoTrack::TempoTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, true)
    {
    }

    TempoTrack::~TempoTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String TempoTrack::getName() const { return TRANS ("Tempo"); }
    juce::String TempoTrack::getSelectableDescription() { return TRANS ("Global Track"); }
    bool TempoTrack::canContainPlugin (Plugin*) const { return false; }
} // namespace ostrel::engine
