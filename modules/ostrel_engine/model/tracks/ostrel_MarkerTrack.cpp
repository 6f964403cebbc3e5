#include "ostrel_MarkerTrack.h"

namespace ostrel::engine
{
    MarkerTrack::MarkerTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, false)
    {
    }

    MarkerTrack::~MarkerTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String MarkerTrack::getName() const { return TRANS ("Marker"); }
    juce::String MarkerTrack::getSelectableDescription() { return getName(); }
    bool MarkerTrack::canContainPlugin (Plugin*) const { return false; }
} // namespace ostrel::engine
