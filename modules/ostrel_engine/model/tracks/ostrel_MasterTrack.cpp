#include "ostrel_MasterTrack.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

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

    void MasterTrack::initialise()
    {
        Track::initialise();
        pluginList.initialise (edit.getMasterPluginList().state);
    }

    juce::String MasterTrack::getName() const { return TRANS ("Master"); }
    juce::String MasterTrack::getSelectableDescription() { return TRANS ("Master Track"); }

    bool MasterTrack::canContainPlugin (Plugin* p) const
    {
        // Every kind answers yes except the freeze point, which belongs to an audio track.
        return p != nullptr && p->allowedInMasterList();
    }
} // namespace ostrel::engine
