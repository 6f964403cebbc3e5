#include "ostrel_Track.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* automationModeNames[] = { "read", "touch", "latch", "write" };

        namespace IDs
        {
            const juce::Identifier name ("name"), colour ("colour"), tags ("tags"), hidden ("hidden"), process ("process"),
                automationMode ("automationMode"), expanded ("expanded"), imageIdOrData ("imageIdOrData"),
                currentAutoParamPluginID ("currentAutoParamPluginID"), currentAutoParamTag ("currentAutoParamTag"),
                modifiers ("MODIFIERS");
        } // namespace IDs

        constexpr int maxNameLength = 64;

        /** The item identifier of the parameter's plugin, modifier or macro parameter list. */
        EditItemID getOwnerItemID (const AutomatableParameter& p)
        {
            if (p.owningPlugin != nullptr || p.owningModifier != nullptr || p.owningMacroList != nullptr)
                return p.owner.itemID;

            return {};
        }
    } // namespace

    juce::String automationModeToString (AutomationMode mode)
    {
        const auto index = static_cast<int> (mode);

        if (index < 0 || index > 3)
            return automationModeNames[static_cast<int> (AutomationMode::latch)];

        return automationModeNames[index];
    }

    AutomationMode automationModeFromString (const juce::String& text)
    {
        for (int i = 0; i <= 3; ++i)
            if (text == automationModeNames[i])
                return static_cast<AutomationMode> (i);

        return AutomationMode::latch;
    }

    //==============================================================================
    Track::Track (Edit& e, const juce::ValueTree& v, bool hasModifierList)
        : EditItem (e, EditItemID::readOrMakeID (e, v))
        , state (v)
        , pluginList (e)
    {
        auto um = &e.getUndoManager();

        name.referTo (state, IDs::name, um);
        colour.referTo (state, IDs::colour, um);
        tags.referTo (state, IDs::tags, um);
        hidden.referTo (state, IDs::hidden, um, false);
        processing.referTo (state, IDs::process, um, true);
        currentAutoParamPluginID.referTo (state, IDs::currentAutoParamPluginID, um);
        currentAutoParamTag.referTo (state, IDs::currentAutoParamTag, um);
        automationMode.referTo (state, IDs::automationMode, um, AutomationMode::read);

        if (hasModifierList)
            modifierList = std::make_unique<ModifierList> (e, state.getOrCreateChildWithName (IDs::modifiers, um));

        state.addListener (this);

        if (itemID.isValid())
            edit.trackCache[itemID] = this;
    }

    Track::~Track()
    {
        if (itemID.isValid())
        {
            // Only this track's own entry: a newer track registered under the same identifier keeps its place.
            auto found = edit.trackCache.find (itemID);

            if (found != edit.trackCache.end() && found->second == this)
                edit.trackCache.erase (found);
        }

        cachedParentTrack = nullptr;
        cachedParentFolderTrack = nullptr;
        cancelPendingUpdate();
        state.removeListener (this);
    }

    juce::String Track::getName() const
    {
        return name.get();
    }

    void Track::initialise()
    {
        CRASH_TRACER;

        if (isAudioTrack() || isFolderTrack())
        {
            imageIdOrData.referTo (state, IDs::imageIdOrData, &edit.getUndoManager());

            if (imageIdOrData.get().isNotEmpty())
                imageChanged = true;
        }

        updateTagsArray();
        pluginList.setTrackAndClip (this, nullptr);

        if (isAudioTrack() || isFolderTrack() || isMasterTrack())
            pluginList.initialise (state);

        updateTrackList();
        updateCachedParent();
    }

    void Track::flushPluginStates()
    {
        for (auto* p : getAllPlugins())
            p->flushPluginStateToValueTree();
    }

    Clip* Track::findClipForID (EditItemID id) const
    {
        for (auto* t : getAllSubTracks (false))
            if (auto* c = t->findClipForID (id))
                return c;

        return nullptr;
    }

    bool Track::containsPlugin (const Plugin* p) const
    {
        return p != nullptr && pluginList.indexOf (p) >= 0;
    }

    Plugin::Array Track::getAllPlugins() const
    {
        return pluginList.getPlugins();
    }

    void Track::notifyPluginMirrors (Plugin& changedPlugin)
    {
        for (auto* p : getAllPlugins())
            p->followMirroredPlugin (changedPlugin);
    }

    bool Track::isAudibleWithSolos (bool anyTrackSoloed) const
    {
        if (anyTrackSoloed && ! isSolo (true) && ! isSoloIsolate (true))
            return false;

        return ! isMuted (true);
    }

    void Track::insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration length)
    {
        auto* um = &edit.getUndoManager();

        // Only the plugins' own parameters move: modifier and macro parameters keep their curves.
        for (auto* plugin : pluginList.getPlugins())
        {
            const auto params = plugin->getAutomatableParameters();

            for (int p = params.size(); --p >= 0;)
            {
                auto& param = *params.getUnchecked (p);
                auto& curve = param.getAutomationCurve();

                if (curve.getNumPoints() == 0)
                    continue;

                const auto defaultValue = param.getCurrentValue();
                const auto valueAtTime = curve.getValueAt (time, defaultValue);

                for (int i = curve.getNumPoints(); --i >= 0;)
                    if (curve.getPointTime (i) >= time)
                        curve.movePoint (param, i, curve.getPointTime (i) + length, curve.getPointValue (i), false, um);

                if (! juce::approximatelyEqual (curve.getValueAt (time, defaultValue), valueAtTime))
                    curve.addPoint (time, valueAtTime, 0.0f, um);

                if (! juce::approximatelyEqual (curve.getValueAt (time + length, defaultValue), valueAtTime))
                    curve.addPoint (time + length, valueAtTime, 0.0f, um);
            }
        }
    }

    //==============================================================================
    void Track::setName (const juce::String& newName)
    {
        const auto text = newName.substring (0, maxNameLength);

        if (text != name.get())
            name = text;
    }

    void Track::setTags (const juce::StringArray& newTags)
    {
        tags = newTags.joinIntoString ("|").replace (" ", "_");
    }

    void Track::updateTagsArray()
    {
        tagsArray.clear();
        tagsArray.addTokens (tags.get().replace ("_", " "), "|", "\"");
    }

    void Track::setImageIdOrData (const juce::String& imageIdOrDataToUse)
    {
        if (isAudioTrack() || isFolderTrack())
            imageIdOrData = imageIdOrDataToUse;
    }

    bool Track::isProcessingEnabled (bool includeEnclosing) const
    {
        if (! includeEnclosing)
            return processing.get();

        for (auto* t = this; t != nullptr; t = t->getParentTrack())
            if (! t->processing.get())
                return false;

        return true;
    }

    bool Track::hasFreezePointPlugin() const
    {
        for (auto* p : getAllPlugins())
            if (p->getPluginType() == "freezePoint")
                return true;

        return false;
    }

    juce::Array<AutomatableEditItem*> Track::getAllAutomatableEditItems() const
    {
        juce::Array<AutomatableEditItem*> items;

        for (auto* p : getAllPlugins())
            items.add (p);

        if (modifierList != nullptr)
            for (auto* m : modifierList->getModifiers())
                items.add (m);

        return items;
    }

    juce::Array<AutomatableParameter*> Track::getAllAutomatableParams() const
    {
        juce::Array<AutomatableParameter*> params;

        for (auto* p : getAllPlugins())
            params.addArray (p->getAutomatableParameters());

        if (modifierList != nullptr)
            for (auto* m : modifierList->getModifiers())
                params.addArray (m->getAutomatableParameters());

        return params;
    }

    void Track::visitAllAutomatableParams (const std::function<void (AutomatableParameter&)>& visit) const
    {
        for (auto* p : getAllPlugins())
            for (auto* param : p->getAutomatableParameters())
                visit (*param);

        if (modifierList != nullptr)
            for (auto* m : modifierList->getModifiers())
                for (auto* param : m->getAutomatableParameters())
                    visit (*param);
    }

    int Track::getMuteSoloLightState() const
    {
        int bits = 0;

        if (isMuted (false))
            bits = 8;
        else if (isMuted (true))
            bits = 16;

        if (isSolo (false))
            return bits + 1;

        if (isSolo (true))
            return bits + 2;

        if (! isSoloIsolate (false))
        {
            if (! isSoloIsolate (true) || ! edit.areAnyTracksSolo())
                return bits;

            return bits + (isMuted (true) ? 4 : 6);
        }

        return bits + ((! isMuted (true) && edit.areAnyTracksSolo()) ? 5 : 4);
    }

    //==============================================================================
    AutomatableParameter* Track::getShownAutomationParameter() const
    {
        return dynamic_cast<AutomatableParameter*> (currentAutoParam.get());
    }

    void Track::setShownAutomationParameter (AutomatableParameter* param)
    {
        if (param != nullptr)
        {
            currentAutoParamPluginID = getOwnerItemID (*param);
            currentAutoParamTag = param->paramID;
        }
        else
        {
            currentAutoParamPluginID = EditItemID();
            currentAutoParamTag = juce::String();
        }
    }

    void Track::updateShownAutomationParameter()
    {
        currentAutoParamPluginID.forceUpdateOfCachedValue();
        currentAutoParamTag.forceUpdateOfCachedValue();

        auto param = findAutomatableParam (edit, currentAutoParamPluginID.get(), currentAutoParamTag.get());

        if (param.get() != getShownAutomationParameter())
        {
            currentAutoParam = param.get();
            changed();
        }
    }

    void Track::stopShowingParametersOf (EditItemID itemGoingAway)
    {
        // An invalid identifier names nothing: a track that shows no parameter is left alone.
        if (itemGoingAway.isInvalid())
            return;

        if (itemGoingAway != currentAutoParamPluginID.get() && itemGoingAway.toString() != currentAutoParamTag.get())
            return;

        if (isAutomationTrack())
        {
            Ptr self (this);
            edit.deleteTrack (this);
        }
        else
        {
            currentAutoParamPluginID = EditItemID();
            currentAutoParamTag = juce::String();
        }
    }

    juce::ReferenceCountedObjectPtr<AutomatableParameter> findAutomatableParam (Edit& edit, EditItemID ownerID, const juce::String& paramID)
    {
        if (ownerID.isInvalid() || paramID.isEmpty())
            return {};

        AutomatableParameter* found = nullptr;

        edit.visitAllAutomatableParams (true, [&] (AutomatableParameter& p)
                                        {
                                            if (p.paramID == paramID && getOwnerItemID (p) == ownerID)
                                                found = &p; });

        return found;
    }

    //==============================================================================
    Track* Track::getParentTrack() const
    {
        return dynamic_cast<Track*> (cachedParentTrack.get());
    }

    FolderTrack* Track::getParentFolderTrack() const
    {
        return dynamic_cast<FolderTrack*> (cachedParentFolderTrack.get());
    }

    bool Track::isChildOf (const Track* candidate) const
    {
        if (candidate == nullptr)
            return false;

        for (auto* p = getParentTrack(); p != nullptr; p = p->getParentTrack())
            if (p == candidate)
                return true;

        return false;
    }

    int Track::getTrackDepth() const
    {
        int depth = 0;

        for (auto* p = getParentTrack(); p != nullptr; p = p->getParentTrack())
            ++depth;

        return depth;
    }

    bool Track::isPartOfSubmix() const
    {
        for (auto* folder = getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if (folder->isSubmixFolder())
                return true;

        return false;
    }

    Track* Track::getSiblingTrack (int offset, bool sameLevelOnly) const
    {
        juce::Array<Track*> candidates;

        if (! sameLevelOnly)
            candidates = getAllTracks (edit);
        else if (auto* folder = getParentFolderTrack())
            candidates = folder->getAllSubTracks (false);
        else
            candidates = getTopLevelTracks (edit);

        const auto index = candidates.indexOf (const_cast<Track*> (this));

        if (index < 0)
            return nullptr;

        return candidates[index + offset];
    }

    juce::Array<Track*> Track::getAllSubTracks (bool recursive) const
    {
        juce::Array<Track*> result;

        if (trackList == nullptr)
            return result;

        auto add = [&result] (Track& t)
        {
            result.add (&t);
            return true;
        };

        if (recursive)
            trackList->forEachTrackRecursive (add);
        else
            trackList->forEachTopLevelTrack (add);

        return result;
    }

    juce::Array<AudioTrack*> Track::getAllAudioSubTracks (bool recursive) const
    {
        juce::Array<AudioTrack*> result;

        for (auto* t : getAllSubTracks (recursive))
            if (auto* at = dynamic_cast<AudioTrack*> (t))
                result.add (at);

        return result;
    }

    int Track::getIndexInEditTrackList() const
    {
        int count = 0, result = -1;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (&t == this)
                                        {
                                            result = count;
                                            return false;
                                        }

                                        ++count;
                                        return true; });

        return result;
    }

    //==============================================================================
    void Track::updateTrackList()
    {
        CRASH_TRACER;

        if (! TrackList::hasAnyTracks (state))
        {
            trackList.reset();
        }
        else if (trackList == nullptr)
        {
            trackList = std::make_unique<TrackList> (edit, state);
            trackList->rebuildObjects();
            trackList->loadingFlag = false;

            // Tracks that a new list builds after the load (an undone deletion, a moved element)
            // find their shown parameter again, as tracks added to an existing list do.
            if (! edit.isLoading())
                for (auto* t : getAllSubTracks (true))
                    t->updateShownAutomationParameter();
        }

        changed();
    }

    void Track::updateCachedParent()
    {
        CRASH_TRACER;

        Track* newParent = nullptr;
        auto parentState = state.getParent();

        if (TrackList::isTrack (parentState))
        {
            auto found = edit.trackCache.find (EditItemID::fromID (parentState));

            if (found != edit.trackCache.end())
                newParent = found->second;
        }

        cachedParentTrack = newParent;

        auto* newFolder = dynamic_cast<FolderTrack*> (newParent);
        auto* oldFolder = getParentFolderTrack();

        if (newFolder != oldFolder)
        {
            if (oldFolder != nullptr)
                oldFolder->markAncestorsForUpdate();

            if (newFolder != nullptr)
                newFolder->markAncestorsForUpdate();

            cachedParentFolderTrack = newFolder;
            changed();
        }
    }

    //==============================================================================
    void Track::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree != state)
            return;

        if (property == IDs::tags)
        {
            tags.forceUpdateOfCachedValue();
            updateTagsArray();
            changed();
        }
        else if (property == IDs::name)
        {
            changed();
            triggerAsyncUpdate();
        }
        else if (property == IDs::colour)
        {
            changed();
            triggerAsyncUpdate();
        }
        else if (property == IDs::automationMode || property == IDs::expanded)
        {
            changed();
        }
        else if (property == IDs::imageIdOrData)
        {
            imageChanged = true;
            changed();
        }
        else if (property == IDs::currentAutoParamPluginID || property == IDs::currentAutoParamTag)
        {
            updateShownAutomationParameter();
        }
        else if (property == IDs::process)
        {
            processFlagChanged();
        }
    }

    void Track::processFlagChanged()
    {
        processing.forceUpdateOfCachedValue();

        // An undo or redo puts the plugins' flags back itself, with the values it recorded.
        if (edit.getUndoManager().isPerformingUndoRedo())
            return;

        juce::Array<Track*> gathered { this };
        gathered.addArray (getAllSubTracks (true));

        for (auto* t : gathered)
            for (auto* p : t->getAllPlugins())
                if (auto* owner = getTrackContainingPlugin (edit, p))
                    p->setProcessingEnabled (owner->isProcessingEnabled (true));
    }

    void Track::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
    {
        if (parent == state && TrackList::isTrack (child))
            updateTrackList();
    }

    void Track::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
    {
        if (parent == state && TrackList::isTrack (child))
            updateTrackList();
    }

    void Track::valueTreeParentChanged (juce::ValueTree& tree)
    {
        if (tree == state)
            updateCachedParent();
    }

    void Track::handleAsyncUpdate()
    {
        for (auto* p : getAllPlugins())
            p->sendTrackDetails();
    }
} // namespace ostrel::engine
