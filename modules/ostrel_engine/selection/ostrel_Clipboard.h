#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <vector>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
    class MidiClip;
    class MidiControllerEvent;
    class MidiNote;
    class Project;
    class SelectableList;
    class SelectionManager;
    class Track;
    struct TrackTimeSection;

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

            /** The automation of one plugin parameter that lay under copied clips. */
            struct CopiedAutomation
            {
                juce::String itemName;      ///< the name of the plugin that owns the parameter
                juce::String parameterID;
                int trackShift = 0;         ///< the track's index minus the first copied track's, never below 0
                std::vector<AutomationCurve::Point> points; ///< in seconds from the earliest copied start
                juce::Range<float> valueRange;
            };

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
            std::vector<CopiedAutomation> automation;

            /** Appends a copy of the state with the track shift and nothing else. */
            void appendClipState (int trackShift, const juce::ValueTree& clipState);

            /** Appends the parts of the selected clips (groups expanded) that overlap the range.
                An empty range means the whole 0..172800 s span and is widened to it. With
                automation mode 1, the plugin automation under the copied clips (on their tracks,
                within the range) is copied too. */
            void copySelectedClips (const SelectableList&, core::TimeRange& range, int automationMode);

            /** Appends the automation of every plugin parameter that has points, on each
                section's track, within the section and the range. Each copy holds the curve's
                points inside, with the curve's values at its edges, timed from the earliest
                section start. Nothing happens for an empty range or no sections. */
            void copyAutomationUnder (const juce::Array<TrackTimeSection>&, core::TimeRange range);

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

        /** Automation points copied from a curve, pasted into curves by the automation editors
            (not into an edit: both paste forms return false). */
        class AutomationPoints : public ContentType
        {
        public:
            /** Copies the part of the curve inside the range, both ends included, timed from the
                range's start in the range's kind. The first and last points always carry the
                curve's values at the range's edges (the fallback value for an empty curve). */
            AutomationPoints (const AutomationCurve&, juce::Range<float> valueRange, EditTimeRange, float fallbackValue);

            std::vector<AutomationCurve::Point> points;
            juce::Range<float> valueRange;

            /** Writes the points over a stretch of the target curve, their values mapped linearly
                from the source value range into the target's when the two differ. With a target
                range longer than 0 the points are stretched to fill it; with a range of length 0
                they keep their length from its start; with none they go from 0 and the range
                they took is given back. False when there is nothing to paste (no point after 0). */
            static bool pasteIntoAutomationCurve (const std::vector<AutomationCurve::Point>& points, juce::Range<float> sourceValueRange,
                                                  AutomationCurve& target, juce::Range<float> targetValueRange, float fallbackValue,
                                                  std::optional<EditTimeRange>& targetRange);
        };

        /** MIDI notes and controller events copied from a clip, pasted into clips by the MIDI
            editors (not into an edit: both paste forms return false). */
        class MIDIEvents : public ContentType
        {
        public:
            std::vector<juce::ValueTree> notes;
            std::vector<juce::ValueTree> controllers;

            /** Adds copies of the notes, then of the controller events, to the clip's current
                sequence, placed from the paste time (or after the editor's selected notes or
                events) and shifted as the snapping function says. A single copied controller
                lane without notes goes to the given controller type (unless -1); the events of
                the pasted types in the pasted span are replaced. Nothing is added where the
                place falls outside the clip's visible content. Returns the added notes and the
                added controller events. */
            std::pair<juce::Array<MidiNote*>, juce::Array<MidiControllerEvent*>>
                pasteIntoClip (MidiClip&, const juce::Array<MidiNote*>& selectedNotes,
                               const juce::Array<MidiControllerEvent*>& selectedEvents, core::TimePosition pasteTime,
                               const std::function<core::BeatPosition (core::BeatPosition)>& snap, int controllerType) const;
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
