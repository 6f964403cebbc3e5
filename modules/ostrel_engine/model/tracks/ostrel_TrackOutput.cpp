#include "ostrel_TrackOutput.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier outputDevicesID ("OUTPUTDEVICES"), deviceID ("DEVICE"), nameID ("name");

        /** The number of a "track N" text: anything from the first "(" on is left out, and the
            number is the run of digits at the end of the trimmed rest. */
        int readTrackNumber (const juce::String& text)
        {
            return text.upToFirstOccurrenceOf ("(", false, false).trim().getTrailingIntValue();
        }
    } // namespace

    TrackOutput::TrackOutput (AudioTrack& track)
        : owner (track)
    {
        auto* um = &owner.edit.getUndoManager();

        // Nothing may join the undo history while an undo or redo brings the track back.
        auto* umForCreation = um->isPerformingUndoRedo() ? nullptr : um;
        state = owner.state.getOrCreateChildWithName (outputDevicesID, umForCreation);
        auto device = state.getOrCreateChildWithName (deviceID, umForCreation);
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
        {
            juce::Array<const AudioTrack*> visited;

            for (auto* dest = getDestinationTrack(); dest != nullptr && ! visited.contains (dest); dest = dest->getOutput().getDestinationTrack())
            {
                dest->setFrozen (false, Track::FreezeKind::group);
                visited.add (dest);
            }
        }

        const auto oldID = destTrackID;
        destTrackID = {};
        const auto text = outputDevice.get();

        if (text.startsWith ("track "))
        {
            const auto number = readTrackNumber (text);

            for (auto* t : getTracksOfType<AudioTrack> (owner.edit, true))
            {
                if (t->getAudioTrackNumber() != number)
                    continue;

                // A track can't feed itself, nor a track whose output comes back to it.
                auto* dest = t->getOutput().getDestinationTrack();
                const bool makesLoop = t == &owner || (dest != nullptr && (dest == &owner || dest->getOutput().feedsInto (&owner)));

                if (! makesLoop)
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

    OutputDevice* TrackOutput::getOutputDevice (bool traceThroughDestinationTracks) const
    {
        auto& dm = owner.edit.engine.getDeviceManager();
        const auto text = outputDevice.get();

        auto* device = dm.findOutputDeviceForID (text);

        if (device == nullptr)
            device = dm.findOutputDeviceWithName (text);

        if (device != nullptr && device->isEnabled())
            return device;

        if (traceThroughDestinationTracks)
            if (auto* dest = getDestinationTrack())
                return dest->getOutput().getOutputDevice (true);

        return device;
    }

    bool TrackOutput::outputsToDevice (const juce::String& deviceName, bool compareDefaultDevices) const
    {
        const auto text = outputDevice.get();

        if (auto* dest = getDestinationTrack())
            return deviceName.startsWithIgnoreCase (TRANS ("Track") + " ") && readTrackNumber (deviceName) == dest->getAudioTrackNumber();

        if (deviceName.equalsIgnoreCase (text))
            return true;

        if (! compareDefaultDevices)
            return false;

        auto& dm = owner.edit.engine.getDeviceManager();

        auto matchesDefault = [&] (OutputDevice* defaultDevice, const juce::String& defaultText)
        {
            if (defaultDevice == nullptr || ! defaultDevice->isEnabled())
                return false;

            const auto defaultName = defaultDevice->getName();

            return (deviceName.equalsIgnoreCase (defaultText) && text.equalsIgnoreCase (defaultName)) || (deviceName.equalsIgnoreCase (defaultName) && text.equalsIgnoreCase (defaultText));
        };

        return matchesDefault (dm.getDefaultWaveOutDevice(), DeviceManager::getDefaultAudioOutDeviceName (false)) || matchesDefault (dm.getDefaultMidiOutDevice(), DeviceManager::getDefaultMidiOutDeviceName (false));
    }

    juce::String TrackOutput::getDescriptiveOutputName() const
    {
        if (auto* dest = getDestinationTrack())
        {
            const auto number = juce::String (dest->getAudioTrackNumber());
            const auto name = dest->getName();

            if (name.startsWithIgnoreCase (TRANS ("Track") + " "))
                return TRANS ("Feeds into track 123").replace ("123", number);

            return TRANS ("Feeds into track 123 (XZZX)").replace ("123", number).replace ("XZZX", name);
        }

        if (auto* device = getOutputDevice (false))
            return device->getAlias().isNotEmpty() ? device->getAlias() : device->getName();

        return outputDevice.get();
    }

    bool TrackOutput::canPlayAudio() const
    {
        if (auto* device = getOutputDevice (false); device != nullptr && ! device->isMidi())
            return true;

        if (auto* dest = getDestinationTrack())
            return dest->audioReachesOutput();

        return false;
    }

    void TrackOutput::setOutputToTrack (AudioTrack* track)
    {
        outputDevice = track != nullptr ? "track " + juce::String (track->getAudioTrackNumber()) : juce::String();
    }

    void TrackOutput::setOutputToDefaultDevice (bool isMidi)
    {
        outputDevice = isMidi ? DeviceManager::getDefaultMidiOutDeviceName (false) : DeviceManager::getDefaultAudioOutDeviceName (false);
    }

    void TrackOutput::getPossibleOutputDeviceNames (const juce::Array<AudioTrack*>& tracks,
                                                    juce::StringArray& names,
                                                    juce::StringArray& displayNames,
                                                    juce::BigInteger& hasAudio,
                                                    juce::BigInteger& hasMidi)
    {
        if (tracks.isEmpty())
            return;

        hasAudio.setBit (names.size());
        names.add (DeviceManager::getDefaultAudioOutDeviceName (false));
        displayNames.add (DeviceManager::getDefaultAudioOutDeviceName (true));

        hasMidi.setBit (names.size());
        names.add (DeviceManager::getDefaultMidiOutDeviceName (false));
        displayNames.add (DeviceManager::getDefaultMidiOutDeviceName (true));

        auto& dm = tracks.getFirst()->edit.engine.getDeviceManager();

        auto addDevice = [&] (OutputDevice& device, juce::BigInteger& flags)
        {
            flags.setBit (names.size());
            names.add (device.getName());
            displayNames.add (device.getAlias().isNotEmpty() ? device.getAlias() : device.getName());
        };

        for (int i = 0; i < dm.getNumWaveOutDevices(); ++i)
            if (auto* device = dm.getWaveOutDevice (i); device != nullptr && device->isEnabled())
                addDevice (*device, hasAudio);

        for (int i = 0; i < dm.getNumMidiOutDevices(); ++i)
            if (auto device = dm.getMidiOutDevice (i); device != nullptr && device->isEnabled() && device->controlSurface == nullptr)
                addDevice (*device, hasMidi);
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
