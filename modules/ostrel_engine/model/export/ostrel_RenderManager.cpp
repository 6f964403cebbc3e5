#include "ostrel_RenderManager.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <stdexcept>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    RenderManager::RenderManager (Engine& e)
        : engine (e)
    {
    }

    RenderManager::~RenderManager()
    {
        cancelPendingUpdate();

        const juce::ScopedLock sl (finishedLock);
        deletionQueue.clear();
    }

    AudioFile RenderManager::getRenderFile (Engine& e, const juce::File& folder, std::int64_t hash)
    {
        return AudioFile (e, folder.getChildFile ("render_" + juce::String (hash) + ".wav"));
    }

    RenderManager::Job::Ptr RenderManager::findJobForFile (const AudioFile& file)
    {
        const juce::ScopedLock sl (jobsLock);

        for (auto* j : jobs)
            if (j->proxy.getHash() == file.getHash())
                return j;

        return {};
    }

    juce::ReferenceCountedArray<RenderManager::Job> RenderManager::findJobsForFile (const AudioFile& file)
    {
        juce::ReferenceCountedArray<Job> found;
        const juce::ScopedLock sl (jobsLock);

        for (auto* j : jobs)
            if (j->proxy.getHash() == file.getHash())
                found.add (j);

        return found;
    }

    int RenderManager::getNumJobs() const
    {
        const juce::ScopedLock sl (jobsLock);
        return jobs.size();
    }

    void RenderManager::cleanUp()
    {
        CRASH_TRACER;

        juce::Array<Job*> unfinished;

        {
            const juce::ScopedLock sl (jobsLock);
            unfinished = jobs;
        }

        auto& pool = engine.getBackgroundJobManager().getThreadPool();

        for (int i = unfinished.size(); --i >= 0;)
        {
            auto* job = unfinished.getUnchecked (i);
            pool.removeJob (job, true, 10000);

            // A job that never got to its end reports a failure, so that it can be let go below.
            job->cancelJob();
        }

        juce::Array<Job*> finished;

        {
            const juce::ScopedLock sl (finishedLock);
            finished = finishedJobs;
        }

        for (int i = finished.size(); --i >= 0;)
        {
            auto* job = finished.getUnchecked (i);

            // A job that is still running (it ignored the request to stop) can't be let go.
            if (pool.removeJob (job, true, unfinished.contains (job) ? 0 : 10000))
                job->selfReference = nullptr;
        }

        {
            const juce::ScopedLock sl (jobsLock);
            jobs.clear();
        }

        cancelPendingUpdate();

        const juce::ScopedLock sl (finishedLock);
        deletionQueue.clear();
    }

    void RenderManager::handleAsyncUpdate()
    {
        const juce::ScopedLock sl (finishedLock);
        deletionQueue.clear();
    }

    //==============================================================================
    RenderManager::Job::Job (Engine& e, const AudioFile& proxyFile)
        : ThreadPoolJobWithProgress ("Render Job")
        , engine (e)
        , proxy (proxyFile)
    {
        selfReference = this;

        auto& manager = getManager();

        {
            const juce::ScopedLock sl (manager.jobsLock);
            manager.jobs.add (this);
        }

        postMessage (new UpdateMessage (started));
    }

    RenderManager::Job::~Job()
    {
        // Deleted only once nothing refers to it, so its own reference has already gone and
        // its completion has been sent.
        jassert (selfReference == nullptr);
        stopTimer();
    }

    RenderManager& RenderManager::Job::getManager() const
    {
        return engine.getRenderManager();
    }

    juce::ThreadPoolJob::JobStatus RenderManager::Job::runJob()
    {
        CRASH_TRACER;

        // Denormal results and inputs become zero on this thread from here on.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

        bool rendered = false;

        if (! hasStarted && ! isStopRequested())
        {
            proxy.deleteFile();
            hasStarted = true;

            if (setUpRender())
                return jobNeedsRunningAgain;

            rendered = true;
        }

        if (! rendered && ! isStopRequested() && ! renderNextBlock())
            return jobNeedsRunningAgain;

        const bool completedOk = completeRender();

        if (completedOk && ! proxy.isNull())
        {
            // Every reader and thumbnail of the proxy should see the new content. A pool thread
            // told to stop (the engine shutting down) gives up waiting for the message thread.
            try
            {
                runOnMessageThreadAndWait ([this]
                                           { engine.getAudioFileManager().validateFile (proxy, true); });
            }
            catch (const std::runtime_error&)
            {
            }
        }

        const juce::ScopedLock sl (completionLock);

        if (! completionSent)
            sendCompletion (completedOk && ! isStopRequested());
        else if (! reportedSuccess)
            proxy.deleteFile(); // cancelled while writing: what was written after the cancel goes too

        return jobHasFinished;
    }

    void RenderManager::Job::cancelJob()
    {
        const juce::ScopedLock sl (completionLock);

        stopRequested = true;
        signalJobShouldExit();

        if (! completionSent)
            sendCompletion (false);
    }

    void RenderManager::Job::sendCompletion (bool completedOk)
    {
        auto& manager = getManager();

        {
            const juce::ScopedLock sl (manager.jobsLock);
            manager.jobs.removeFirstMatchingValue (this);
        }

        {
            const juce::ScopedLock sl (manager.finishedLock);
            manager.finishedJobs.addIfNotAlreadyThere (this);
        }

        completionSent = true;
        reportedSuccess = completedOk;

        // A half-written or stale file must not stay under a name that other clients reuse.
        if (! completedOk)
            proxy.deleteFile();

        postMessage (new UpdateMessage (completedOk ? finishedOk : finishedFailed));
    }

    void RenderManager::Job::decReferenceCount() noexcept
    {
        const auto newCount = --referenceCount;

        // Only the job's own reference is left: nobody wants the result any more.
        if (newCount == 1 && selfReference != nullptr)
            cancelJob();

        if (newCount != 0)
            return;

        auto& manager = getManager();

        {
            const juce::ScopedLock sl (manager.finishedLock);
            manager.finishedJobs.removeFirstMatchingValue (this);
            manager.deletionQueue.add (this);
        }

        manager.triggerAsyncUpdate();

        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            manager.handleUpdateNowIfNeeded();
    }

    void RenderManager::Job::handleMessage (const juce::Message& m)
    {
        auto* message = dynamic_cast<const UpdateMessage*> (&m);

        if (message == nullptr)
            return;

        auto& pool = engine.getBackgroundJobManager().getThreadPool();

        if (message->type == started)
        {
            engine.getBackgroundJobManager().addJob (this);
            pool.addJob (this, false);

            listeners.call ([this] (Listener& l)
                            { l.renderJobStarted (*this); });
            return;
        }

        if (pool.contains (this))
        {
            // The completion waits until the job has left the pool.
            const juce::ScopedLock sl (messageLock);
            pendingMessages.addIfNotAlreadyThere (message->type);
            startTimer (50);
            return;
        }

        const bool completedOk = message->type == finishedOk;
        listeners.call ([this, completedOk] (Listener& l)
                        { l.renderJobFinished (*this, completedOk); });

        // The last thing done here: this may delete the job.
        selfReference = nullptr;
    }

    void RenderManager::Job::timerCallback()
    {
        stopTimer();

        const juce::ScopedLock sl (messageLock);

        for (int i = pendingMessages.size(); --i >= 0;)
            postMessage (new UpdateMessage (pendingMessages.removeAndReturn (i)));
    }
} // namespace ostrel::engine
