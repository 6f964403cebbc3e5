#include "ostrel_PluginList.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/plugins/internal/ostrel_FreezePointPlugin.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/plugins/internal/ostrel_LevelMeterPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    struct PluginList::ObjectList : public ValueTreeObjectList<Plugin>
    {
        ObjectList (PluginList& l, const juce::ValueTree& branch)
            : ValueTreeObjectList<Plugin> (branch)
            , list (l)
        {
        }

        ~ObjectList() override
        {
            freeObjects();
        }

        bool isSuitableType (const juce::ValueTree& v) const override
        {
            return v.hasType ("PLUGIN");
        }

        Plugin* createNewObject (const juce::ValueTree& v) override
        {
            if (auto p = list.edit.getPluginCache().getOrCreatePluginFor (v))
            {
                p->sendTrackDetails();
                p->incReferenceCount();
                return p.get();
            }

            return nullptr;
        }

        void deleteObject (Plugin* p) override
        {
            jassert (p != nullptr);
            p->decReferenceCount();
        }

        // A freeze point whose place in its track's list changed may have to freeze again.
        void newObjectAdded (Plugin*) override { updateFreezePoints(); }
        void objectRemoved (Plugin*) override { updateFreezePoints(); }
        void objectOrderChanged() override { updateFreezePoints(); }

        void updateFreezePoints()
        {
            for (auto* p : objects)
                if (auto* point = dynamic_cast<FreezePointPlugin*> (p))
                    point->updateFreezePosition();
        }

        PluginList& list;
    };

    //==============================================================================
    PluginList::PluginList (Edit& e)
        : edit (e)
    {
    }

    PluginList::~PluginList()
    {
        objectList.reset();
    }

    void PluginList::initialise (const juce::ValueTree& branch)
    {
        state = branch;
        objectList.reset();
        objectList = std::make_unique<ObjectList> (*this, state);
        objectList->rebuildObjects();
    }

    Plugin::Array PluginList::getPlugins() const
    {
        Plugin::Array result;

        if (objectList != nullptr)
            for (auto* p : objectList->objects)
                result.add (p);

        return result;
    }

    bool PluginList::isForMaster() const
    {
        return owningTrack == nullptr || owningTrack == edit.getMasterTrack();
    }

    bool PluginList::hasRoomForPlugin() const
    {
        const auto numPlugins = objectList != nullptr ? objectList->objects.size() : 0;
        const auto limits = edit.engine.getEngineBehaviour().getEditLimits();

        if (owningClip != nullptr && numPlugins >= limits.pluginsPerClip)
            return false;

        if (owningTrack != nullptr && numPlugins >= limits.pluginsPerTrack)
            return false;

        return ! (isForMaster() && numPlugins >= limits.pluginsInMasterList);
    }

    Plugin::Ptr PluginList::insertPlugin (const juce::ValueTree& pluginState, int index)
    {
        CRASH_TRACER;

        auto plugin = edit.getPluginCache().getOrCreatePluginFor (pluginState);

        if (plugin == nullptr || objectList == nullptr)
            return {};

        auto& ui = edit.engine.getUIBehaviour();

        if (owningTrack == nullptr)
        {
            if (! plugin->allowedInMasterList())
            {
                ui.showWarningMessage (TRANS ("Can't add this kind of plugin to the master list"));
                return {};
            }
        }
        else if (auto* folder = dynamic_cast<FolderTrack*> (owningTrack))
        {
            // A full list refuses first, so that no notice announces a conversion that won't happen.
            if (! hasRoomForPlugin())
                return {};

            if (! folder->canAcceptPlugin (plugin.get()))
            {
                ui.showWarningMessage (TRANS ("Can't add this kind of plugin to a folder track"));
                return {};
            }
        }
        else if (! owningTrack->canContainPlugin (plugin.get()))
        {
            ui.showWarningMessage (owningTrack->isFolderTrack() ? TRANS ("Can't add this kind of plugin to a folder track")
                                                                : TRANS ("Can't add this kind of plugin to the master list"));
            return {};
        }

        if (! hasRoomForPlugin())
            return {};

        const auto& plugins = objectList->objects;
        int treeIndex = -1;

        if (juce::isPositiveAndBelow (index, plugins.size()))
            treeIndex = state.indexOf (plugins.getUnchecked (index)->state);
        else if (! plugins.isEmpty())
            treeIndex = state.indexOf (plugins.getLast()->state) + 1;

        auto newState = plugin->state;

        {
            // A freeze point placed or moved onto a track may ask that track to freeze.
            const FreezePointPlugin::ScopedFreezeChange freezeChange (*plugin);

            if (auto oldParent = newState.getParent(); oldParent.isValid())
                oldParent.removeChild (newState, &edit.getUndoManager());

            state.addChild (newState, treeIndex, &edit.getUndoManager());
        }

        return plugin;
    }

    void PluginList::addStandardTrackPlugins (bool useVCA)
    {
        if (useVCA)
        {
            insertPlugin (VCAPlugin::create(), -1);
        }
        else
        {
            insertPlugin (VolumeAndPanPlugin::create(), -1);
            insertPlugin (LevelMeterPlugin::create(), -1);
        }

        if (edit.engine.getEngineBehaviour().shouldRemapPluginAutomationOnTempoChange())
        {
            bool vcaDone = false, volumeDone = false;

            for (auto* p : getPlugins())
            {
                if (! vcaDone && dynamic_cast<VCAPlugin*> (p) != nullptr)
                {
                    p->remapOnTempoChange = true;
                    vcaDone = true;
                }
                else if (! volumeDone && dynamic_cast<VolumeAndPanPlugin*> (p) != nullptr)
                {
                    p->remapOnTempoChange = true;
                    volumeDone = true;
                }
            }
        }
    }

    int PluginList::indexOf (const Plugin* p) const
    {
        if (objectList == nullptr)
            return -1;

        return objectList->objects.indexOf (const_cast<Plugin*> (p));
    }
} // namespace ostrel::engine
