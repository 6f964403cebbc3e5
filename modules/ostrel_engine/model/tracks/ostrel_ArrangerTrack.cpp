#include "ostrel_ArrangerTrack.h"

namespace ostrel::engine
{
    ArrangerTrack::ArrangerTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, false)
    {
    }

    ArrangerTrack::~ArrangerTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String ArrangerTrack::getName() const { return TRANS ("Arranger"); }
    juce::String ArrangerTrack::getSelectableDescription() { return getName(); }
    bool ArrangerTrack::canContainPlugin (Plugin*) const { return false; }
} // namespace ostrel::engine
