#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <vector>

namespace ostrel::engine
{
    class Engine;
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

        juce::String getSelectableDescription() override;

    private:
        ProjectItemID editProjectItemID;
        std::unique_ptr<TransportControl> transportControl;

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
