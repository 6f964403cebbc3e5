// The group freeze of an edit: the frozen tracks that play to one audio output device are
// rendered together into that device's freeze file, and the files are checked at load.

#include "ostrel_Edit.h"

#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/export/ostrel_Renderer.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr int frozenProjectItemCategory = 7;
        constexpr double freezeTailSeconds = 5.0;

        bool isGroupFrozen (const Track& t) { return t.isFrozen (Track::FreezeKind::group); }

        /** Every transport of the engine stops and lets go of its devices. */
        void stopAllTransports (Engine& engine)
        {
            for (auto* e : engine.getOpenEditRegistry().getEdits())
                e->getTransport().stop (false, true, true);
        }
    } // namespace

    void Edit::updateFrozenTracks()
    {
        CRASH_TRACER;

        if (activeRenderCount.load() > 0)
            return;

        stopAllTransports (engine);

        auto& transport = getTransport();
        const RenderGuard guard (*this, transport.getCurrentPlaybackContext() != nullptr);
        transport.freePlaybackContext();

        AudioFile::deleteFiles (engine, TemporaryFileManager::frozenDeviceFiles (*this));

        auto& dm = engine.getDeviceManager();
        const auto tracks = getAllTracks (*this);

        for (int deviceIndex = dm.getNumWaveOutDevices(); --deviceIndex >= 0;)
        {
            auto* device = dm.getWaveOutDevice (deviceIndex);

            if (device == nullptr)
                continue;

            juce::BigInteger frozen;
            double length = 0.0;

            for (int i = 0; i < tracks.size(); ++i)
            {
                auto* audioTrack = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i));

                if (audioTrack != nullptr && isGroupFrozen (*audioTrack)
                    && audioTrack->getOutput().outputsToDevice (device->getName(), true)
                    && ! audioTrack->isMuted (true))
                {
                    frozen.setBit (i);
                    length = std::max (length, audioTrack->lengthIncludingInputTracks().inSeconds());
                }
            }

            if (! frozen.isZero() && length > 0.0)
            {
                length += freezeTailSeconds;

                for (auto* sm : SelectionManager::getAllSelectionManagers())
                    if (sm->getEdit() == this)
                        sm->deselectAll();

                Renderer::Parameters params (*this);
                params.tracksToRender = frozen;
                params.destinationFile = TemporaryFileManager::deviceFreezeFile (*this, device->getDeviceID());
                params.audioFormat = engine.getAudioFileFormatManager().getFloatFormat();
                params.blockSize = 256;
                params.sampleRate = 44100.0;

                if (auto* audioDevice = dm.deviceManager.getCurrentAudioDevice())
                {
                    params.blockSize = audioDevice->getCurrentBufferSizeSamples();
                    params.sampleRate = audioDevice->getCurrentSampleRate();
                }

                params.timeRange = core::TimeRange::between ({}, core::TimePosition::fromSeconds (length));
                params.projectItemCategory = frozenProjectItemCategory;

                const auto description = TRANS ("Updating frozen tracks for output device \"XDVX\"").replace ("XDVX", device->getName()) + "...";
                Renderer::renderToProjectItem (description, params, frozenProjectItemCategory);

                if (params.destinationFile.getFullPathName().isEmpty() || ! params.destinationFile.existsAsFile())
                    readFrozenTracksFiles();
            }

            for (int i = 0; i < tracks.size(); ++i)
            {
                if (! frozen[i])
                    continue;

                if (auto* audioTrack = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
                {
                    audioTrack->setSolo (false);
                    audioTrack->state.sendPropertyChangeMessage ("height");
                }
            }
        }

        for (auto* sm : SelectionManager::getAllSelectionManagers())
            sm->markChanged();
    }

    void Edit::readFrozenTracksFiles()
    {
        CRASH_TRACER;

        const auto files = TemporaryFileManager::frozenDeviceFiles (*this);
        bool stale = files.isEmpty();

        for (const auto& f : files)
        {
            if (engine.getDeviceManager().findOutputDeviceForID (TemporaryFileManager::deviceIDOfFreezeFile (*this, f)) == nullptr)
            {
                stale = true;
                break;
            }
        }

        const auto tracks = getAllTracks (*this);
        bool anyFrozen = false;

        for (auto* t : tracks)
            anyFrozen = anyFrozen || isGroupFrozen (*t);

        if (! stale && anyFrozen)
            return;

        AudioFile::deleteFiles (engine, files);

        for (auto* t : tracks)
        {
            if (! isGroupFrozen (*t))
                continue;

            if (auto* audioTrack = dynamic_cast<AudioTrack*> (t))
            {
                // Written past the freeze switch, which leaves the group freeze alone while loading.
                audioTrack->state.setProperty ("frozen", false, nullptr);
                audioTrack->changed();
            }
        }

        if (! isTimerRunning())
            startTimer (1);
    }
} // namespace ostrel::engine
