#include "ostrel_InputDeviceInstance.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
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
        enablementUpdater.setFunction ([this]
                                       { updateTrackDeviceEnablement(); });
    }

    InputDeviceInstance::~InputDeviceInstance()
    {
        enablementUpdater.cancelPendingUpdate();
    }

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
        juce::WeakReference<InputDeviceInstance> self (const_cast<InputDeviceInstance*> (this));
        enablementUpdater.handleUpdateNowIfNeeded();

        if (self == nullptr)
            return {};

        juce::Array<EditItemID> ids;

        if (owner.isEnabled())
            for (auto* d : destinations->objects)
                if (d->targetID.isValid())
                    ids.add (d->targetID);

        return ids;
    }

    std::variant<InputDeviceInstance::Destination*, juce::String> InputDeviceInstance::setTarget (EditItemID target, bool moveToTarget,
                                                                                                  juce::UndoManager* um, std::optional<int> targetIndex)
    {
        if (findTrackForID (edit, target) == nullptr && findClipSlotForID (edit, target) == nullptr)
            return static_cast<Destination*> (nullptr);

        if (isRecording())
            return TRANS ("Can't change tracks whilst recording is active");

        if (owner.isTrackDevice() || moveToTarget)
        {
            for (auto id : getTargetIDs())
                removeTarget (id, um);
        }
        else
        {
            removeTarget (target, um);
        }

        juce::ValueTree v (destinationType);
        v.setProperty (targetIDProperty, target.toVar(), nullptr);

        if (targetIndex.has_value())
            v.setProperty (targetIndexProperty, *targetIndex, nullptr);

        state.appendChild (v, um);
        enablementUpdater.triggerAsyncUpdate();

        return destinations->objects.getLast();
    }

    void InputDeviceInstance::updateTrackDeviceEnablement()
    {
        if (! owner.isTrackDevice())
            return;

        owner.setEnabled (destinations->objects.size() > 0);

        if (! owner.isEnabled())
            state.getParent().removeChild (state, nullptr);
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
