#include "ostrel_AudioProxyGenerator.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        /** Whether the file reads as audio with a sample rate above 0. */
        bool isReadableProxy (const AudioFile& proxy)
        {
            auto& formats = proxy.getEngine().getAudioFileFormatManager().getReadFormatManager();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (proxy.getFile()));
            return reader != nullptr && reader->sampleRate > 0.0;
        }
    } // namespace

    //==============================================================================
    AudioProxyGenerator::GeneratorJob::GeneratorJob (const AudioFile& proxyFile)
        : ThreadPoolJobWithProgress ("proxy")
        , proxy (proxyFile)
    {
    }

    AudioProxyGenerator::GeneratorJob::~GeneratorJob()
    {
        // A job taken off the pool before it ran still has to leave both lists; it is deleted
        // on the message thread then, while the engine is there.
        if (! hasEnded)
        {
            proxy.getEngine().getBackgroundJobManager().removeJob (this);

            if (generator != nullptr)
                generator->jobFinished (this);
        }
    }

    juce::ThreadPoolJob::JobStatus AudioProxyGenerator::GeneratorJob::runJob()
    {
        CRASH_TRACER;
        auto& engine = proxy.getEngine();
        proxy.deleteFile();

        if (render())
            engine.getAudioFileManager().checkFileForChangesAsync (proxy);
        else
            proxy.deleteFile();

        progress = 1.0f;

        if (generator != nullptr)
            generator->jobFinished (this);

        // The rest of the job's farewell happens here rather than when the pool deletes it,
        // which may be after the engine has gone: it leaves the background job list, and the
        // file cache tries the new proxy at once. Told to stop (the engine shutting down), the
        // job gives up waiting for the message thread.
        hasEnded = true;
        engine.getBackgroundJobManager().removeJob (this);

        try
        {
            runOnMessageThreadAndWait ([&engine, file = proxy]
                                       { engine.getAudioFileManager().validateFile (file, false); });
        }
        catch (const std::runtime_error&)
        {
        }

        return jobHasFinished;
    }

    //==============================================================================
    AudioProxyGenerator::~AudioProxyGenerator()
    {
        // The engine empties its pool before the audio file manager goes, so no job is left.
        jassert (activeJobs.isEmpty());
    }

    void AudioProxyGenerator::beginJob (GeneratorJob* newJob)
    {
        CRASH_TRACER;
        std::unique_ptr<GeneratorJob> job (newJob);

        if (job == nullptr)
            return;

        const auto& file = job->proxy.getFile();

        if (file.existsAsFile())
        {
            if (job->proxy.getHash() != 0 && isReadableProxy (job->proxy))
                return;

            job->proxy.deleteFile();
        }

        const juce::ScopedLock sl (jobListLock);

        if (findJob (job->proxy) != nullptr)
            return;

        auto& engine = job->proxy.getEngine();
        auto* started = job.release();
        started->generator = this;
        activeJobs.add (started);
        engine.getBackgroundJobManager().addJob (started);
        engine.getBackgroundJobManager().getThreadPool().addJob (started, true);
    }

    bool AudioProxyGenerator::isProxyBeingGenerated (const AudioFile& proxy) const
    {
        const juce::ScopedLock sl (jobListLock);
        return findJob (proxy) != nullptr;
    }

    float AudioProxyGenerator::getProportionComplete (const AudioFile& proxy) const
    {
        const juce::ScopedLock sl (jobListLock);

        if (auto* job = findJob (proxy))
            return job->getCurrentTaskProgress();

        return 1.0f;
    }

    void AudioProxyGenerator::deleteProxy (const AudioFile& proxy)
    {
        CRASH_TRACER;
        GeneratorJob* job = nullptr;

        {
            const juce::ScopedLock sl (jobListLock);
            job = findJob (proxy);
        }

        if (job != nullptr)
            proxy.getEngine().getBackgroundJobManager().getThreadPool().removeJob (job, true, 10000);

        proxy.deleteFile();
    }

    AudioProxyGenerator::GeneratorJob* AudioProxyGenerator::findJob (const AudioFile& proxy) const
    {
        for (auto* job : activeJobs)
            if (job->proxy.getHash() == proxy.getHash())
                return job;

        return nullptr;
    }

    void AudioProxyGenerator::jobFinished (GeneratorJob* job)
    {
        const juce::ScopedLock sl (jobListLock);
        activeJobs.removeFirstMatchingValue (job);
    }
} // namespace ostrel::engine
