#include "ostrel_BackgroundJobManager.h"

namespace ostrel::engine
{
    ThreadPoolJobWithProgress::ThreadPoolJobWithProgress (const juce::String& jobName)
        : juce::ThreadPoolJob (jobName)
        , name (jobName)
    {
    }

    ThreadPoolJobWithProgress::~ThreadPoolJobWithProgress()
    {
        if (auto* m = manager.exchange (nullptr))
            m->removeJob (this);
    }

    void ThreadPoolJobWithProgress::setName (const juce::String& newName)
    {
        {
            const juce::SpinLock::ScopedLockType sl (nameLock);
            name = newName;
            setJobName (newName);
        }

        if (auto* m = manager.load())
            m->triggerAsyncUpdate();
    }

    juce::String ThreadPoolJobWithProgress::getName() const
    {
        const juce::SpinLock::ScopedLockType sl (nameLock);
        return name;
    }

    //==============================================================================
    BackgroundJobManager::BackgroundJobManager() = default;

    BackgroundJobManager::~BackgroundJobManager()
    {
        stopTimer();
        cancelPendingUpdate();
        pool.removeAllJobs (true, 30000);

        const juce::ScopedLock sl (jobsLock);

        for (auto& info : jobs)
            info.job->manager = nullptr;
    }

    void BackgroundJobManager::addJob (ThreadPoolJobWithProgress* job)
    {
        if (job == nullptr)
            return;

        {
            const juce::ScopedLock sl (jobsLock);
            lastJobID = (lastJobID + 1) & 0xffffff;
            jobs.add ({ job, job->getName(), job->getCurrentTaskProgress(), lastJobID, job->canCancel() });
            job->manager = this;
        }

        triggerAsyncUpdate();
        startTimer (40);
    }

    void BackgroundJobManager::removeJob (ThreadPoolJobWithProgress* job)
    {
        {
            const juce::ScopedLock sl (jobsLock);
            jobs.removeIf ([job] (const JobInfo& info)
                           { return info.job == job; });

            if (job != nullptr && job->manager == this)
                job->manager = nullptr;
        }

        triggerAsyncUpdate();
    }

    juce::StringArray BackgroundJobManager::getJobNames() const
    {
        juce::StringArray names;
        const juce::ScopedLock sl (jobsLock);

        for (auto& info : jobs)
            names.add (info.name);

        return names;
    }

    void BackgroundJobManager::handleAsyncUpdate()
    {
        {
            const juce::ScopedLock sl (jobsLock);

            for (auto& info : jobs)
                info.name = info.job->getName();
        }

        listeners.call ([] (Listener& l)
                        { l.backgroundJobsChanged(); });
    }

    void BackgroundJobManager::timerCallback()
    {
        float sum = 0.0f;
        int count = 0;

        {
            const juce::ScopedLock sl (jobsLock);

            for (int i = jobs.size(); --i >= 0;)
            {
                auto& info = jobs.getReference (i);

                if (info.job != nullptr)
                {
                    info.progress = info.job->getCurrentTaskProgress();
                    sum += info.progress;
                    ++count;
                }
            }
        }

        auto newProgress = count > 0 ? sum / (float) count : 1.0f;

        if (newProgress > overallProgress)
            newProgress = (newProgress - overallProgress) * 0.5f + overallProgress;

        overallProgress = newProgress;

        if (overallProgress >= 1.0f)
            stopTimer();
    }
} // namespace ostrel::engine
