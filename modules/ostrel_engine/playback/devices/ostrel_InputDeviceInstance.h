#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Edit;
    class EditPlaybackContext;
    class InputDevice;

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

        /** True when some destination with that target is armed. */
        bool isRecordingEnabled (EditItemID) const;

        /** The targets of the destinations that have one; empty while the device is off. */
        juce::Array<EditItemID> getTargetIDs() const;

        /** Removes every destination of the target (undoable); refused with an error text while
            the instance records. */
        juce::String removeTarget (EditItemID, juce::UndoManager*);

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

        JUCE_DECLARE_NON_COPYABLE (InputDeviceInstance)
    };
} // namespace ostrel::engine
