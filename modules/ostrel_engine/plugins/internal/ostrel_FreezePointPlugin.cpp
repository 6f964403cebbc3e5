#include "ostrel_FreezePointPlugin.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    FreezePointPlugin::FreezePointPlugin (PluginCreationInfo info)
        : Plugin (info)
    {
    }

    FreezePointPlugin::~FreezePointPlugin()
    {
        notifyListenersOfDeletion();
    }

    juce::ValueTree FreezePointPlugin::create()
    {
        return juce::ValueTree ("PLUGIN", { { "type", xmlTypeName } });
    }

    juce::String FreezePointPlugin::getName() const
    {
        return TRANS ("Freeze");
    }

    juce::String FreezePointPlugin::getSelectableDescription()
    {
        return TRANS ("Freeze Point Plugin");
    }

    void FreezePointPlugin::initialiseFully()
    {
        updateFreezePosition();
    }

    AudioTrack* FreezePointPlugin::getOwnerTrack() const
    {
        return dynamic_cast<AudioTrack*> (findTrackForState (edit, state.getParent()));
    }

    bool FreezePointPlugin::isTrackFrozen() const
    {
        auto* track = getOwnerTrack();
        return track != nullptr && track->isFrozen (Track::FreezeKind::individual);
    }

    void FreezePointPlugin::setTrackFrozen (bool shouldBeFrozen)
    {
        if (auto* track = getOwnerTrack())
        {
            const AudioTrack::FreezePointChange change (*track);
            track->setFrozen (shouldBeFrozen, Track::FreezeKind::individual);
        }

        changed();
    }

    void FreezePointPlugin::updateFreezePosition()
    {
        auto* track = getOwnerTrack();

        if (track == nullptr)
            return;

        const auto index = track->pluginList.indexOf (this);

        if (index == lastKnownIndex)
            return;

        if (lastKnownIndex != -1 && isTrackFrozen() && ! edit.isLoading())
        {
            setTrackFrozen (false);
            track->requestFreeze();
        }

        lastKnownIndex = index;
    }

    //==============================================================================
    FreezePointPlugin::ScopedFreezeChange::ScopedFreezeChange (Plugin& p)
        : point (dynamic_cast<FreezePointPlugin*> (&p))
    {
        if (point == nullptr)
            return;

        wasFrozen = point->isTrackFrozen();

        if (auto* track = point->getOwnerTrack())
            previousTrackID = track->itemID;
    }

    FreezePointPlugin::ScopedFreezeChange::~ScopedFreezeChange()
    {
        if (point == nullptr)
            return;

        if (wasFrozen || ! previousTrackID.isValid())
        {
            if (auto* track = point->getOwnerTrack())
                if (track->itemID != previousTrackID && ! track->isFrozen (Track::FreezeKind::group) && static_cast<bool> (point->engine.getPropertyStorage().getProperty (SettingID::autoFreeze, true)))
                    track->requestFreeze();
        }

        point->updateFreezePosition();
    }

    //==============================================================================
    ScopedSoloSuspender::ScopedSoloSuspender (Edit& edit)
    {
        edit.forEachTrackRecursive ([this] (Track& t)
                                    {
                                        if (t.isSolo (false))
                                            soloed.add (&t);

                                        if (t.isSoloIsolate (false))
                                            isolated.add (&t);

                                        return true; });

        for (auto* t : soloed)
            t->setSolo (false);

        for (auto* t : isolated)
            t->setSoloIsolate (false);
    }

    ScopedSoloSuspender::~ScopedSoloSuspender()
    {
        for (auto* t : soloed)
            t->setSolo (true);

        for (auto* t : isolated)
            t->setSoloIsolate (true);
    }

    //==============================================================================
    ScopedPluginDisabler::ScopedPluginDisabler (AudioTrack& track, int first, int last)
    {
        const auto all = track.pluginList.getPlugins();
        first = std::max (0, first);
        last = std::min (last, all.size());

        for (int i = first; i < last; ++i)
        {
            auto p = all.getUnchecked (i);
            plugins.add (p);
            wasEnabled.add (p->isEnabled());
            p->setEnabled (false);
        }
    }

    ScopedPluginDisabler::~ScopedPluginDisabler()
    {
        for (int i = 0; i < plugins.size(); ++i)
            plugins.getUnchecked (i)->setEnabled (wasEnabled.getUnchecked (i));
    }
} // namespace ostrel::engine
