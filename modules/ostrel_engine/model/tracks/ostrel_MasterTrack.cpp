#include "ostrel_MasterTrack.h"

namespace ostrel::engine
{
    MasterTrack::MasterTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, true)
    {
    }

    MasterTrack::~MasterTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String MasterTrack::getName() const { return TRANS ("Master"); }
    juce::String MasterTrack::getSelectableDescription() { return TRANS ("Master Track"); }

    bool MasterTrack::canContainPlugin (Plugin* p) const
    {
        return p != nullptr && p->allowedInMasterList();
    }
} // namespace ostrel::engine
