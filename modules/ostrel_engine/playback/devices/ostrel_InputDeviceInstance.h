#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/model/edit/ostrel_EditTime.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>
#include <variant>
#include <vector>

namespace ostrel::engine
{
    class Edit;
    class EditPlaybackContext;
    class InputDevice;

    /** What an input is to prepare a recording for. */
    struct RecordingParameters
    {
        /** The span of the timeline in which recording may happen. */
        EditTimeRange punchRange;

        /** The targets to prepare; empty means every armed destination. */
        juce::Array<EditItemID> targets;
    };

    /** One input device as one edit's playback context uses it: the tracks and clip slots it
        feeds (its destinations, kept in the state the edit holds for the device), their arming,
        and the recording interface that the MIDI and wave instances implement.
    */
    class InputDeviceInstance
    {
    public:
        /** Takes the device's state from the edit's input devices and builds the destinations. */
        InputDeviceInstance (InputDevice&, EditPlaybackContext&);
        virtual ~InputDeviceInstance();

        /** One "INPUTDEVICEDESTINATION" child of the instance's state: a target the input feeds. */
        class Destination : public Selectable
        {
        public:
            Destination (InputDeviceInstance&, const juce::ValueTree&);
            ~Destination() override;

            /** The owning device's description. */
            juce::String getSelectableDescription() override;

            InputDeviceInstance& input;
            juce::ValueTree state;

            /** The track or clip slot fed; read once when the destination is made. */
            const EditItemID targetID;

            /** The optional index within the target ("targetIndex"), -1 when none is stored. */
            const int targetIndex;

            /** "armed": recording into the target is armed. */
            juce::CachedValue<bool> recordEnabled;

        private:
            JUCE_DECLARE_NON_COPYABLE (Destination)
        };

        /** The destinations, in the order of their elements. */
        juce::Array<Destination*> getDestinations() const;

        /** Makes the track or clip slot with that id a target: a new destination, appended
            through the undo manager, after removing every other target (a track device, or
            moveToTarget) or only the earlier destinations of the same target. Answers the new
            destination, null when the id names neither a track nor a clip slot, or an error
            text while the instance records. */
        std::variant<Destination*, juce::String> setTarget (EditItemID, bool moveToTarget, juce::UndoManager*,
                                                            std::optional<int> targetIndex = std::nullopt);

        /** True when some destination with that target is armed. */
        bool isRecordingEnabled (EditItemID) const;

        /** The targets of the destinations that have one; empty while the device is off. */
        juce::Array<EditItemID> getTargetIDs() const;

        /** Removes every destination of the target (undoable); refused with an error text while
            the instance records. */
        juce::String removeTarget (EditItemID, juce::UndoManager*);

        //==============================================================================
        /** The recording state of one target, made by prepareToRecord(); each kind of instance
            makes and accepts its own kind. */
        class RecordingContext
        {
        public:
            virtual ~RecordingContext() = default;
        };

        /** A prepared recording, or why a target can't record. */
        using RecordingContextOrError = std::variant<std::unique_ptr<RecordingContext>, juce::String>;

        /** Prepares a recording for each target of the parameters (every armed destination when
            they name none). */
        virtual std::vector<RecordingContextOrError> prepareToRecord (RecordingParameters) = 0;

        /** Takes the contexts of its own kind and starts them; returns the list with the taken
            entries emptied. */
        virtual std::vector<std::unique_ptr<RecordingContext>> startRecording (std::vector<std::unique_ptr<RecordingContext>>) = 0;

        /** Whether any target is recording, or this one. */
        virtual bool isRecording() = 0;
        virtual bool isRecording (EditItemID) = 0;

        /** The punch-in time of the recording into the target. */
        virtual core::TimePosition getPunchInTime (EditItemID) = 0;

        juce::ValueTree state;
        InputDevice& owner;
        EditPlaybackContext& context;
        Edit& edit;

    private:
        class DestinationList;
        std::unique_ptr<DestinationList> destinations;

        /** Switches a track device on exactly while it feeds something; a track device switched
            off leaves the edit. */
        mutable AsyncCaller enablementUpdater;
        void updateTrackDeviceEnablement();

        JUCE_DECLARE_WEAK_REFERENCEABLE (InputDeviceInstance)
        JUCE_DECLARE_NON_COPYABLE (InputDeviceInstance)
    };
} // namespace ostrel::engine
