#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <vector>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
    class Project;
    class SelectableList;
    class SelectionManager;
    class Track;

    /** The process-wide holder of copied material: at most one piece of content at a time. */
    class Clipboard : public juce::DeletedAtShutdown
        , public juce::ChangeBroadcaster
    {
    public:
        ~Clipboard() override;

        static Clipboard* getInstance();

        /** The base of every kind of clipboard content. */
        class ContentType
        {
        public:
            virtual ~ContentType() = default;

            /** Where and how a paste goes. */
            struct EditPastingOptions
            {
                EditPastingOptions (Edit&, EditInsertPoint&);
                EditPastingOptions (const EditPastingOptions&);
                ~EditPastingOptions();

                Edit& edit;
                EditInsertPoint& insertPoint;
                juce::ReferenceCountedObjectPtr<Track> startTrack; ///< null lets the content choose
                core::TimePosition startTime;
                EditItemID targetSlotID;                     ///< a launcher slot, or invalid for the arrangement
                SelectionManager* selectionManager = nullptr; ///< when given, the pasted objects get selected
                bool noUserQuestions = false;
                int preferredLayout = 0;                     ///< 1 puts several pasted files on separate tracks
                bool moveTransportToEnd = false;             ///< move the play position to the end of pasted clips
            };

            /** Pastes the content as the options say; true when something was pasted. */
            virtual bool pasteIntoEdit (const EditPastingOptions&) const;

            /** Pastes the content into an edit at the place its insert point chooses (an audio or
                folder track); true when something was pasted. */
            virtual bool pasteIntoEdit (Edit&, EditInsertPoint&, SelectionManager*) const;
        };

        /** Files of projects, named by their project item identifiers in the order they were copied. */
        class ProjectItems : public ContentType
        {
        public:
            std::vector<ProjectItemID> itemIDs;

            /** Adds each item whose project, item and file can be found to the project as a new
                item (the project's own item when it already has that file), with the source
                item's type, category, name and description; items that can't be found are
                skipped. True when the content holds any item. */
            bool pasteIntoProject (Project&) const;
        };

        /** Clips copied from the arrangement or from launcher slots, cut to the copied range and
            placed relative to one another. */
        class Clips : public ContentType
        {
        public:
            Clips();
            ~Clips() override;

            struct CopiedClip
            {
                juce::ValueTree state;          ///< "start" relative to the earliest copied clip
                int trackShift = 0;             ///< track index minus the first copied track's
                std::optional<int> slotShift;   ///< only for clips copied from launcher slots
                bool hasBeatPositions = false;  ///< the three beat fields are valid
                core::BeatPosition startBeat;   ///< relative to the earliest copied start
                core::BeatDuration lengthInBeats;
                core::BeatDuration offsetInBeats;
                bool wasGrouped = false;
            };

            std::vector<CopiedClip> clips;

            /** Appends a copy of the state with the track shift and nothing else. */
            void appendClipState (int trackShift, const juce::ValueTree& clipState);

            /** Appends the parts of the selected clips (groups expanded) that overlap the range.
                An empty range means the whole 0..172800 s span and is widened to it. The
                automation under the clips is not copied yet, whatever the mode. */
            void copySelectedClips (const SelectableList&, core::TimeRange& range, int automationMode);

            /** The end of the latest clip when pasted at time 0; 0 for no clips. */
            core::TimeDuration getPastedLength (Edit&) const;

            using ContentType::pasteIntoEdit;
            bool pasteIntoEdit (const EditPastingOptions&) const override;
            bool pasteIntoEdit (Edit&, EditInsertPoint&, SelectionManager*) const override;

            /** As the insert-point paste, at the place after the current selection. */
            bool pasteAfterSelected (Edit&, EditInsertPoint&, SelectionManager*) const;

            /** Makes room of the content's length at the play position on the target tracks (the
                selected ones, else all clip tracks), splitting the clips there, then pastes. */
            bool pasteInsertingAtCursorPos (Edit&, EditInsertPoint&, SelectionManager*) const;
        };

        void setContent (std::unique_ptr<ContentType>);
        void clear();
        bool isEmpty() const noexcept { return content == nullptr; }
        const ContentType* getContent() const noexcept { return content.get(); }

        template <typename ContentKind>
        const ContentKind* getContentOfType() const
        {
            return dynamic_cast<const ContentKind*> (content.get());
        }

    private:
        Clipboard() = default;

        std::unique_ptr<ContentType> content;

        JUCE_DECLARE_NON_COPYABLE (Clipboard)
    };
} // namespace ostrel::engine
