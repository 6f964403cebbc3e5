#pragma once

#include <atomic>
#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItem.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_ColourConverter.h>

namespace ostrel::engine
{
    /** A track's automation mode, stored as "read", "touch", "latch" or "write". */
    enum class AutomationMode : int
    {
        read = 0,
        touch = 1,
        latch = 2,
        write = 3
    };

    /** The stored text; a value outside the four gives "latch". */
    juce::String automationModeToString (AutomationMode);

    /** Exact, case-sensitive reading of the stored text; any other text gives latch. */
    AutomationMode automationModeFromString (const juce::String&);
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::AutomationMode>
    {
        static ostrel::engine::AutomationMode fromVar (const var& v) { return ostrel::engine::automationModeFromString (v.toString()); }
        static var toVar (ostrel::engine::AutomationMode m) { return ostrel::engine::automationModeToString (m); }
    };
} // namespace juce

namespace ostrel::engine
{
    class AudioTrack;
    class AutomatableEditItem;
    class AutomatableParameter;
    class Clip;
    class FolderTrack;
    class ModifierList;
    class TrackItem;
    class TrackList;

    /** The live view of one track element of an edit's tree.

        Tracks are made only by Edit::createTrack and shared through counted pointers; the
        track list of the element's parent holds one reference. A track enters the edit's track
        map under its identifier while it exists, so that a list can reuse it when its element
        is moved to another parent.
    */
    class Track : public EditItem
        , public Selectable
        , public juce::ReferenceCountedObject
        , public juce::ValueTree::Listener
        , public juce::AsyncUpdater
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Track>;

        /** Which freeze a query is about. */
        enum class FreezeKind : int
        {
            group = 0,
            individual = 1,
            either = 2
        };

        Track (Edit&, const juce::ValueTree& state, bool hasModifierList);
        ~Track() override;

        //==============================================================================
        /** The stored name; kinds may give a default name when it is empty. */
        juce::String getName() const override;

        /** Binds what the kind has (image, plugins), then the nested list and the parent cache. */
        virtual void initialise();

        /** Asks every plugin to write its parameter values into its state. */
        virtual void flushPluginStates();

        /** Cleans a stored name that looks like a default name; nothing in the base. */
        virtual void sanityCheckName() {}

        virtual bool isAudioTrack() const { return false; }
        virtual bool isAutomationTrack() const { return false; }
        virtual bool isFolderTrack() const { return false; }
        virtual bool isMarkerTrack() const { return false; }
        virtual bool isTempoTrack() const { return false; }
        virtual bool isChordTrack() const { return false; }
        virtual bool isArrangerTrack() const { return false; }
        virtual bool isMasterTrack() const { return false; }

        virtual bool canContainPlugin (Plugin*) const = 0;

        virtual bool isFrozen (FreezeKind) const { return false; }
        virtual void setFrozen (bool, FreezeKind) {}

        /** Whether a plugin of the edit takes its side-chain input from this track. */
        virtual bool isSidechainSource() const { return false; }

        /** The tracks that feed this one. */
        virtual juce::Array<Track*> getInputTracks() const { return {}; }

        /** Asks each direct sub-track in order; the first clip found, else null. */
        virtual Clip* findClipForID (EditItemID) const;

        virtual int getNumTrackItems() const { return 0; }
        virtual TrackItem* getTrackItem (int) const { return nullptr; }
        virtual int indexOfTrackItem (TrackItem*) const { return -1; }
        virtual int getIndexOfNextTrackItemAt (core::TimePosition) { return -1; }
        virtual TrackItem* getNextTrackItemAt (core::TimePosition) { return nullptr; }

        virtual bool isMuted (bool includeEnclosing) const { return false; }
        virtual bool isSolo (bool includeIndirect) const { return false; }
        virtual bool isSoloIsolate (bool includeIndirect) const { return false; }
        virtual void setMute (bool) {}
        virtual void setSolo (bool) {}
        virtual void setSoloIsolate (bool) {}

        /** True when the plugin is in the track's plugin list. */
        virtual bool containsPlugin (const Plugin*) const;

        /** The plugins of the plugin list, in list order (empty when the list is not bound). */
        virtual Plugin::Array getAllPlugins() const;

        /** Passes a changed plugin to every plugin of the list, for plugins that mirror it. */
        virtual void notifyPluginMirrors (Plugin& changedPlugin);

        /** Whether the track is heard, given whether any track of the edit is soloed. */
        virtual bool isAudibleWithSolos (bool anyTrackSoloed) const;

        /** Opens up a stretch of time: the automation of the plugins of the track's list shifts
            later by the length from the time on, holding the value it had at the time across
            the inserted stretch (undoable). Clip tracks also move their clips. */
        virtual void insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration length);

        //==============================================================================
        /** Stores the first 64 characters of the text as "name" (undoable) when they differ. */
        void setName (const juce::String&);

        /** Stores the tags joined by "|", spaces written as "_" (undoable). */
        void setTags (const juce::StringArray&);

        /** The tags, split for use. */
        const juce::StringArray& getTags() const noexcept { return tagsArray; }

        juce::Colour getColour() const { return colour.get(); }
        void setColour (juce::Colour newColour) { colour = newColour; }

        /** Stores "imageIdOrData" (undoable) on audio and folder tracks; other kinds ignore it. */
        void setImageIdOrData (const juce::String&);
        juce::String getImageIdOrData() const { return imageIdOrData.get(); }
        bool imageHasChanged() const noexcept { return imageChanged; }

        AutomationMode getAutomationMode() const { return automationMode.get(); }
        void setAutomationMode (AutomationMode m) { automationMode = m; }

        bool isHidden() const { return hidden.get(); }
        void setHidden (bool h) { hidden = h; }

        /** The track's own "process" flag, or false as soon as it or an enclosing track is off. */
        bool isProcessingEnabled (bool includeEnclosing) const;
        void setProcessingEnabled (bool shouldProcess) { processing = shouldProcess; }

        /** True when a plugin of the list has the type "freezePoint". */
        bool hasFreezePointPlugin() const;

        /** The plugins, then the modifiers. */
        juce::Array<AutomatableEditItem*> getAllAutomatableEditItems() const;

        /** Each plugin's parameters in plugin order, then each modifier's parameters. */
        juce::Array<AutomatableParameter*> getAllAutomatableParams() const;

        /** Calls the function for each plugin's parameters in plugin order, then each modifier's. */
        void visitAllAutomatableParams (const std::function<void (AutomatableParameter&)>&) const;

        /** The bits of the mute and solo indicators: 8 muted, 16 muted through an enclosing
            folder; then 1 soloed, 2 soloed through an enclosing track, 4 solo-isolated with
            1 or 2 added while the isolated track stays audible among soloed tracks. */
        int getMuteSoloLightState() const;

        ModifierList* getModifierList() const noexcept { return modifierList.get(); }

        //==============================================================================
        /** The parameter whose curve the track shows, or null. */
        AutomatableParameter* getShownAutomationParameter() const;

        /** Stores the owner and identifier of the parameter (undoable); null shows none. */
        void setShownAutomationParameter (AutomatableParameter*);

        /** Finds the shown parameter again from the stored owner and identifier. */
        void updateShownAutomationParameter();

        /** Called when a plugin, modifier or macro parameter goes away: an automation track
            showing one of its parameters is deleted, any other track stops showing it. */
        void stopShowingParametersOf (EditItemID);

        //==============================================================================
        /** The enclosing track, or null for a top-level track. */
        Track* getParentTrack() const;

        /** The enclosing track when it is a folder, else null. */
        FolderTrack* getParentFolderTrack() const;

        /** True when the candidate encloses this track at any depth (never for itself). */
        bool isChildOf (const Track*) const;

        /** The number of tracks above this one. */
        int getTrackDepth() const;

        /** True when one of the folders that enclose this track, up to the first enclosing
            track that is not a folder, is a submix. */
        bool isPartOfSubmix() const;

        /** The track at the offset from this one, among the tracks of its level or among all. */
        Track* getSiblingTrack (int offset, bool sameLevelOnly) const;

        /** The tracks nested in this one: direct children, or all depth-first. */
        juce::Array<Track*> getAllSubTracks (bool recursive) const;
        juce::Array<AudioTrack*> getAllAudioSubTracks (bool recursive) const;

        /** The position in a depth-first walk of all tracks of the edit, or -1. */
        int getIndexInEditTrackList() const;

        /** The nested tracks, present exactly while the element has a "TRACK", "FOLDERTRACK"
            or "AUTOMATIONTRACK" child. */
        TrackList* getSubTrackList() const noexcept { return trackList.get(); }

        //==============================================================================
        /** The track's element. */
        juce::ValueTree state;

        /** The track's plugins; bound to the state by initialise() on the kinds that have plugins. */
        PluginList pluginList;

        /** Whether the track is heard with the edit's current mute and solo settings. Written on
            the message thread by Edit::updateMuteSoloStatuses(), read by the playback graph. */
        std::atomic<bool> audible { true };

    protected:
        //==============================================================================
        /** Makes or deletes the nested track list to follow the element's track children. */
        void updateTrackList();

        /** Finds the enclosing track again after the element moved. */
        void updateCachedParent();

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
        void valueTreeParentChanged (juce::ValueTree&) override;
        void handleAsyncUpdate() override;

    private:
        juce::CachedValue<AutomationMode> automationMode;
        juce::WeakReference<Selectable> currentAutoParam;
        std::unique_ptr<TrackList> trackList;
        std::unique_ptr<ModifierList> modifierList;

        juce::CachedValue<juce::String> name;
        juce::CachedValue<bool> hidden, processing;
        juce::CachedValue<EditItemID> currentAutoParamPluginID;
        juce::CachedValue<juce::String> currentAutoParamTag;
        juce::CachedValue<juce::Colour> colour;
        juce::CachedValue<juce::String> imageIdOrData, tags;
        juce::StringArray tagsArray;
        bool imageChanged = false;

        juce::WeakReference<Selectable> cachedParentTrack, cachedParentFolderTrack;

        void updateTagsArray();
        void processFlagChanged();

        JUCE_DECLARE_NON_COPYABLE (Track)
    };

    /** The parameter of the edit with this identifier whose owner (its plugin, modifier or macro
        parameter list) has this item identifier; when several match, the last one visited.
        Null for an invalid owner, an empty identifier or no match. */
    juce::ReferenceCountedObjectPtr<AutomatableParameter> findAutomatableParam (Edit&, EditItemID ownerID, const juce::String& paramID);
} // namespace ostrel::engine
