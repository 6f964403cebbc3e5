#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <map>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <vector>

namespace ostrel::engine
{
    class Engine;
    class Track;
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

        struct Options
        {
            Engine& engine;
            juce::ValueTree state;
            ProjectItemID projectItemID;
            EditRole role = forEditing;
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
        ProjectItemID editProjectItemID;
        std::unique_ptr<TransportControl> transportControl;
        juce::UndoManager undoManager { 30000, 30 };

        void initialise (const Options&);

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
