#include "ostrel_WarpTimeRenderJob.h"

#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileWriter.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/clips/ostrel_AudioSegmentList.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    RenderManager::Job::Ptr WarpTimeRenderJob::getOrCreateRenderJob (AudioClipBase& clip, const juce::File& source, const juce::File& destination)
    {
        auto& engine = clip.edit.engine;
        const AudioFile destinationFile (engine, destination);

        if (auto existing = engine.getRenderManager().findJobForFile (destinationFile))
            return existing;

        return new WarpTimeRenderJob (clip, AudioFile (engine, source), destinationFile);
    }

    WarpTimeRenderJob::WarpTimeRenderJob (AudioClipBase& clip, const AudioFile& sourceFile, const AudioFile& destination)
        : RenderManager::Job (clip.edit.engine, destination)
        , source (sourceFile)
        , renderingInfo (std::make_unique<AudioClipBase::ProxyRenderingInfo>())
    {
        const auto waveInfo = clip.getWaveInfo();

        if (auto manager = clip.getWarpTimeManager())
        {
            renderingInfo->audioSegmentList = AudioSegmentList::create (clip, *manager, waveInfo, waveInfo.loopInfo);
            renderingInfo->clipTime = core::TimeRange::between ({}, core::TimePosition::fromSeconds (manager->getWarpEndMarkerTime()));
        }

        renderingInfo->speedRatio = 1.0;

        auto mode = clip.getTimeStretchMode();

        if (mode == TimeStretcher::disabled || mode == TimeStretcher::melodyne)
            mode = TimeStretcher::elastiquePro;

        renderingInfo->mode = static_cast<TimeStretcher::Mode> (mode);
    }

    WarpTimeRenderJob::~WarpTimeRenderJob() = default;

    bool WarpTimeRenderJob::renderNextBlock()
    {
        CRASH_TRACER;

        const auto info = source.getInfo();
        auto metadata = info.metadata;

        if (metadata.getValue ("MetaDataSource", "None") == "AIFF")
            metadata.clear();

        {
            AudioFileWriter writer (proxy, engine.getAudioFileFormatManager().getWavFormat(), info.numChannels,
                                    info.sampleRate, juce::jmax (16, info.bitsPerSample), metadata, 0);

            if (writer.isOpen())
                completed = renderingInfo->render (engine, source, writer, this, progress);

            writer.closeForWriting();
        }

        if (! isStopRequested() && ! completed && source != proxy)
            source.getFile().copyFileTo (proxy.getFile());

        return true;
    }
} // namespace ostrel::engine
