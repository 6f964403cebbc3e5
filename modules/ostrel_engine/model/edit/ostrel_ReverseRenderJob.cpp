#include "ostrel_ReverseRenderJob.h"

#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileUtils.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    RenderManager::Job::Ptr ReverseRenderJob::getOrCreateRenderJob (Engine& engine, const juce::File& source, const AudioFile& destination)
    {
        if (auto existing = engine.getRenderManager().findJobForFile (destination))
            return existing;

        return new ReverseRenderJob (engine, source, destination);
    }

    ReverseRenderJob::ReverseRenderJob (Engine& e, const juce::File& sourceFile, const AudioFile& destination)
        : RenderManager::Job (e, destination)
        , source (sourceFile)
    {
    }

    ReverseRenderJob::~ReverseRenderJob() = default;

    bool ReverseRenderJob::renderNextBlock()
    {
        CRASH_TRACER;

        const auto& destination = proxy.getFile();
        juce::TemporaryFile temp (destination, juce::TemporaryFile::useHiddenFile);

        completed = AudioFileUtils::reverse (engine, source, temp.getFile(), progress, this, true)
                    && temp.overwriteTargetFileWithTemporary();

        if (! completed && source != destination)
            source.copyFileTo (destination);

        engine.getAudioFileManager().checkFileForChangesAsync (proxy);

        return true;
    }
} // namespace ostrel::engine
