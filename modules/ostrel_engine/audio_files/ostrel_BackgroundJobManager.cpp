#include "ostrel_BackgroundJobManager.h"

namespace ostrel::engine
{
    BackgroundJobManager::BackgroundJobManager() = default;

    BackgroundJobManager::~BackgroundJobManager()
    {
        stopTimer();
        cancelPendingUpdate();
        pool.removeAllJobs (true, 30000);
    }

    void BackgroundJobManager::addJob (ThreadPoolJobWithProgress* job)
    {
        if (job == nullptr)
            return;

        {
            const juce::ScopedLock sl (jobsLock);
            lastJobID = (lastJobID + 1) & 0xffffff;
            jobs.add ({ job, job->getJobName(), job->getCurrentTaskProgress(), lastJobID, job->canCancel() });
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
        }

        triggerAsyncUpdate();
    }

    void BackgroundJobManager::handleAsyncUpdate()
    {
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
