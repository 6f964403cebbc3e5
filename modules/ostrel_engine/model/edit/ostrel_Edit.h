#pragma once

#include <atomic>
#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <map>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <vector>

namespace ostrel::engine
{
    class ArrangerTrack;
    class AutomatableParameter;
    class ChordTrack;
    class Engine;
    class MarkerTrack;
    class MasterTrack;
    class PluginCache;
    class TempoTrack;
    class Track;
    class TrackList;
    class TransportControl;

    /** The document of the engine: one arrangement, kept in one "EDIT" value tree.
        Every edit is listed in its engine's OpenEditRegistry while it exists.
    */
    class Edit : public Selectable
    {
    public:
        /** What an edit is for: a set of bit flags. */
        using EditRole = int;
        static constexpr EditRole forEditing = 0;
        static constexpr EditRole noPlayback = 1;
        static constexpr EditRole noProxies = 2;
        static constexpr EditRole noPluginLoading = 4;

        /** Progress and cancellation of a load; owned by whoever loads the edit, borrowed by
            the edit until its constructor ends. */
        struct LoadStatus
        {
            std::atomic<float> progress { 0.0f };
            std::atomic<bool> completed { false };
            std::atomic<bool> shouldExit { false };
            std::atomic<int> totalTracks { 0 };
            std::atomic<int> tracksLoaded { 0 };
        };

        struct Options
        {
            Engine& engine;
            juce::ValueTree state;
            ProjectItemID projectItemID;
            EditRole role = forEditing;
            LoadStatus* loadStatus = nullptr;
        };

        explicit Edit (Options);
        ~Edit() override;

        Engine& engine;
        juce::ValueTree state;
        const EditRole role;
        bool fullyConstructed = false;

        ProjectItemID getProjectItemID() const noexcept { return editProjectItemID; }
        TransportControl& getTransport() const noexcept { return *transportControl; }

        /** Every undoable change of the edit's tree goes through this. */
        juce::UndoManager& getUndoManager() noexcept { return undoManager; }

        /** True from construction until the edit has finished loading. May be read on any thread. */
        bool isLoading() const noexcept { return isLoadInProgress.load(); }

        juce::String getSelectableDescription() override;

        //==============================================================================
        /** A new item identifier, never handed out before in this edit: the first call starts
            after the largest "id" or "groupID" in the state (at 1001 when there is none). */
        EditItemID createNewItemID();
        EditItemID createNewItemID (const std::vector<EditItemID>& idsToAvoid);

        //==============================================================================
        /** Makes the track object of a track element, of the class its type names, and
            initialises it; null for any other element. The only way tracks are made. */
        juce::ReferenceCountedObjectPtr<Track> createTrack (const juce::ValueTree&);

        /** Makes a track while loading: an element whose "id" another track already carries
            gets a new identifier first, and the new track then checks its name. */
        juce::ReferenceCountedObjectPtr<Track> loadTrack (const juce::ValueTree&);

        /** The top-level tracks. */
        TrackList& getTrackList() const noexcept { return *trackList; }

        /** Calls the function on every track, each followed by the tracks nested in it, until
            it returns false. */
        void forEachTrackRecursive (const std::function<bool (Track&)>&) const;

        /** The same walk, or the top-level tracks only when recursive is false. */
        void forEachTrack (const std::function<bool (Track&)>&, bool recursive) const;

        ArrangerTrack* getArrangerTrack() const;
        MarkerTrack* getMarkerTrack() const;
        TempoTrack* getTempoTrack() const;
        ChordTrack* getChordTrack() const;
        MasterTrack* getMasterTrack() const;

        /** Removes the track's element from its parent, undoably; ignores tracks of other edits. */
        void deleteTrack (Track*);

        /** Every track checks its name. */
        void updateTrackStatuses();

        /** Schedules one updateTrackStatuses() on the message thread, unless loading or pending. */
        void updateTrackStatusesAsync();

        void sanityCheckTrackNames();

        /** True when some track reports itself soloed (directly or indirectly). */
        bool areAnyTracksSolo() const;

        /** Calls the function for every automatable parameter of the edit; the tracks'
            parameters are included when includeTrackParams is set. */
        void visitAllAutomatableParams (bool includeTrackParams, const std::function<void (AutomatableParameter&)>&) const;

        PluginCache& getPluginCache() const noexcept { return *pluginCache; }

        //==============================================================================
        /** Every live track object by its identifier: a track enters itself when it is
            constructed and leaves when it is destroyed. */
        std::map<EditItemID, Track*> trackCache;

        /** Set while the edit's objects are built from its state; cleared (sequentially
            consistent) by the last step of the load. */
        std::atomic<bool> isLoadInProgress { true };

        //==============================================================================
        /** Calls its owner's editFinishedLoading() once, at the first 10 ms tick at which the edit
            is no longer loading. Destroying it earlier cancels the call; the owner may destroy it
            inside editFinishedLoading(). Message thread only. */
        template <typename OwnerType>
        class LoadFinishedCallback : public juce::Timer
        {
        public:
            LoadFinishedCallback (OwnerType& o, Edit& e)
                : owner (o)
                , edit (e)
            {
                startTimer (10);
            }

            ~LoadFinishedCallback() override
            {
                stopTimer();
            }

            void timerCallback() override
            {
                if (edit.isLoading())
                    return;

                stopTimer();
                owner.editFinishedLoading(); // may delete this: nothing of it is touched afterwards
            }

            OwnerType& owner;
            Edit& edit;

        private:
            JUCE_DECLARE_NON_COPYABLE (LoadFinishedCallback)
        };

    private:
        class TreeWatcher;

        ProjectItemID editProjectItemID;
        LoadStatus* loadStatus = nullptr;
        std::unique_ptr<PluginCache> pluginCache;
        std::unique_ptr<TransportControl> transportControl;
        juce::UndoManager undoManager { 30000, 30 };
        std::atomic<std::uint64_t> nextItemID { 0 };
        juce::CriticalSection nextItemIDLock;
        std::unique_ptr<TreeWatcher> treeWatcher;
        std::unique_ptr<TrackList> trackList;

        void initialise (const Options&);
        void advanceLoadProgress();

        JUCE_DECLARE_NON_COPYABLE (Edit)
    };

    //==============================================================================
    /** Deletes edits later, on the message thread. Edits may be handed in from any thread. */
    class EditDeleter : private juce::AsyncUpdater
    {
    public:
        EditDeleter();
        ~EditDeleter() override;

        /** Takes the edit and deletes it at the next pass of the message loop. */
        void deleteEdit (std::unique_ptr<Edit>);

    private:
        juce::CriticalSection lock;
        std::vector<std::unique_ptr<Edit>> editsToDelete;

        void deleteAllPending();
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (EditDeleter)
    };

    //==============================================================================
    /** Every edit alive in an engine. */
    class OpenEditRegistry
    {
    public:
        OpenEditRegistry() = default;

        /** A snapshot of the live edits, in order of registration. */
        juce::Array<Edit*> getEdits() const;

        void add (Edit*);
        void remove (Edit*);

        /** The number of transports of these edits that are playing. */
        std::atomic<int> numTransportsPlaying { 0 };

    private:
        juce::CriticalSection lock;
        juce::Array<Edit*> edits;

        JUCE_DECLARE_NON_COPYABLE (OpenEditRegistry)
    };
} // namespace ostrel::engine
