#include "ostrel_InputDeviceInstance.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/playback/devices/ostrel_EditInputDevices.h>
#include <ostrel_engine/playback/devices/ostrel_InputDevice.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier destinationType ("INPUTDEVICEDESTINATION"), targetIDProperty ("targetID"),
            targetIndexProperty ("targetIndex"), armedProperty ("armed");
    }

    InputDeviceInstance::Destination::Destination (InputDeviceInstance& i, const juce::ValueTree& v)
        : input (i)
        , state (v)
        , targetID (EditItemID::fromVar (v.getProperty (targetIDProperty)))
        , targetIndex (static_cast<int> (v.getProperty (targetIndexProperty, -1)))
    {
        recordEnabled.referTo (state, armedProperty, nullptr, false);
    }

    InputDeviceInstance::Destination::~Destination()
    {
        notifyListenersOfDeletion();
    }

    juce::String InputDeviceInstance::Destination::getSelectableDescription()
    {
        return input.owner.getSelectableDescription();
    }

    //==============================================================================
    class InputDeviceInstance::DestinationList : public ValueTreeObjectList<Destination>
    {
    public:
        DestinationList (InputDeviceInstance& i, const juce::ValueTree& v)
            : ValueTreeObjectList<Destination> (v)
            , input (i)
        {
            rebuildObjects();
        }

        ~DestinationList() override { freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (destinationType); }
        Destination* createNewObject (const juce::ValueTree& v) override { return new Destination (input, v); }
        void deleteObject (Destination* d) override { delete d; }
        void newObjectAdded (Destination*) override {}
        void objectRemoved (Destination*) override {}
        void objectOrderChanged() override {}

        InputDeviceInstance& input;
    };

    //==============================================================================
    InputDeviceInstance::InputDeviceInstance (InputDevice& d, EditPlaybackContext& c)
        : state (c.edit.getEditInputDevices().getInstanceStateForInputDevice (d))
        , owner (d)
        , context (c)
        , edit (c.edit)
    {
        destinations = std::make_unique<DestinationList> (*this, state);
    }

    InputDeviceInstance::~InputDeviceInstance() = default;

    juce::Array<InputDeviceInstance::Destination*> InputDeviceInstance::getDestinations() const
    {
        return destinations->objects;
    }

    bool InputDeviceInstance::isRecordingEnabled (EditItemID target) const
    {
        for (auto* d : destinations->objects)
            if (d->targetID == target && d->recordEnabled.get())
                return true;

        return false;
    }

    juce::Array<EditItemID> InputDeviceInstance::getTargetIDs() const
    {
        juce::Array<EditItemID> ids;

        if (owner.isEnabled())
            for (auto* d : destinations->objects)
                if (d->targetID.isValid())
                    ids.add (d->targetID);

        return ids;
    }

    juce::String InputDeviceInstance::removeTarget (EditItemID target, juce::UndoManager* um)
    {
        if (isRecording())
            return TRANS ("Can't change tracks whilst recording is active");

        for (int i = state.getNumChildren(); --i >= 0;)
        {
            auto child = state.getChild (i);

            if (child.hasType (destinationType) && EditItemID::fromVar (child.getProperty (targetIDProperty)) == target)
                state.removeChild (i, um);
        }

        return {};
    }
} // namespace ostrel::engine
