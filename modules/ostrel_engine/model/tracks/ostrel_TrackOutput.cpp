#include "ostrel_TrackOutput.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier outputDevicesID ("OUTPUTDEVICES"), deviceID ("DEVICE"), nameID ("name");
    }

    TrackOutput::TrackOutput (AudioTrack& track)
        : owner (track)
    {
        auto* um = &owner.edit.getUndoManager();
        state = owner.state.getOrCreateChildWithName (outputDevicesID, um);
        auto device = state.getOrCreateChildWithName (deviceID, um);
        outputDevice.referTo (device, nameID, um);
        state.addListener (this);
    }

    TrackOutput::~TrackOutput()
    {
        state.removeListener (this);
    }

    AudioTrack* TrackOutput::getDestinationTrack() const
    {
        if (destTrackID.isInvalid())
            return nullptr;

        auto* t = dynamic_cast<AudioTrack*> (findTrackForID (owner.edit, destTrackID));
        return t != &owner ? t : nullptr;
    }

    bool TrackOutput::feedsInto (const Track* target) const
    {
        juce::Array<const AudioTrack*> visited;

        for (auto* dest = getDestinationTrack(); dest != nullptr && ! visited.contains (dest); dest = dest->getOutput().getDestinationTrack())
        {
            if (dest == target)
                return true;

            visited.add (dest);
        }

        return false;
    }

    void TrackOutput::updateOutput()
    {
        juce::Array<const AudioTrack*> visited;

        for (auto* dest = getDestinationTrack(); dest != nullptr && ! visited.contains (dest); dest = dest->getOutput().getDestinationTrack())
        {
            dest->setFrozen (false, Track::FreezeKind::group);
            visited.add (dest);
        }

        const auto oldID = destTrackID;
        destTrackID = {};
        const auto text = outputDevice.get();

        if (text.startsWith ("track "))
        {
            const auto number = text.upToFirstOccurrenceOf ("(", false, false).trim().getTrailingIntValue();

            for (auto* t : getTracksOfType<AudioTrack> (owner.edit, true))
            {
                if (t->getAudioTrackNumber() != number)
                    continue;

                auto* dest = t->getOutput().getDestinationTrack();

                if (dest == nullptr || (dest != &owner && ! dest->getOutput().feedsInto (&owner)))
                    destTrackID = t->itemID;

                break;
            }

            if (destTrackID == oldID)
                return;
        }

        owner.edit.restartPlayback();
        owner.changed();
        owner.setFrozen (false, Track::FreezeKind::group);
    }

    void TrackOutput::setOutputToDefaultDevice (bool isMidi)
    {
        outputDevice = isMidi ? "(default MIDI output)" : "(default audio output)";
    }

    void TrackOutput::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
    {
        if (property == nameID && v.hasType (deviceID) && v.getParent() == state)
        {
            outputDevice.forceUpdateOfCachedValue();
            updateOutput();
        }
    }
} // namespace ostrel::engine
