#pragma once

#include <atomic>
#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class BackgroundJobManager;

    /** A job of the background thread pool that has a name and reports its progress.

        A job registered with a BackgroundJobManager remembers it, so that a new name shows at
        once and the job leaves the manager's list when it is deleted.
    */
    class ThreadPoolJobWithProgress : public juce::ThreadPoolJob
    {
    public:
        explicit ThreadPoolJobWithProgress (const juce::String& name);
        ~ThreadPoolJobWithProgress() override;

        /** Progress from 0 to 1. */
        virtual float getCurrentTaskProgress() = 0;
        virtual bool canCancel() const { return false; }

        /** Replaces the job's name; any thread. A manager the job is registered with is asked
            to refresh what it shows. */
        void setName (const juce::String& newName);

        /** The job's current name; any thread. */
        juce::String getName() const;

        /** The manager the job is registered with, or null. */
        BackgroundJobManager* getManager() const noexcept { return manager.load(); }

    private:
        friend class BackgroundJobManager;

        std::atomic<BackgroundJobManager*> manager { nullptr };
        mutable juce::SpinLock nameLock;
        juce::String name;

        JUCE_DECLARE_NON_COPYABLE (ThreadPoolJobWithProgress)
    };

    //==============================================================================
    /** Runs the engine's long jobs on a pool of worker threads and keeps their average progress. */
    class BackgroundJobManager : private juce::AsyncUpdater
        , private juce::Timer
    {
    public:
        BackgroundJobManager();
        ~BackgroundJobManager() override;

        struct Listener
        {
            virtual ~Listener() = default;
            virtual void backgroundJobsChanged() = 0;
        };

        void addListener (Listener* l) { listeners.add (l); }
        void removeListener (Listener* l) { listeners.remove (l); }

        /** Registers a job so that its name and progress are shown. */
        void addJob (ThreadPoolJobWithProgress*);
        /** Forgets a job; a registered job calls this before it is deleted. */
        void removeJob (ThreadPoolJobWithProgress*);

        /** The names of the registered jobs as last refreshed, in the order they were added. */
        juce::StringArray getJobNames() const;

        /** The average progress of the registered jobs, 1 when there are none. */
        float getOverallProgress() const noexcept { return overallProgress; }

        /** The pool the jobs run on: 8 worker threads. */
        juce::ThreadPool& getThreadPool() noexcept { return pool; }

        static constexpr int numPoolThreads = 8;

    private:
        struct JobInfo
        {
            ThreadPoolJobWithProgress* job = nullptr;
            juce::String name;
            float progress = 0.0f;
            int jobID = 0;
            bool canCancel = false;
        };

        juce::Array<JobInfo> jobs;
        juce::CriticalSection jobsLock;
        juce::ThreadPool pool { numPoolThreads };
        juce::ListenerList<Listener> listeners;
        float overallProgress = 1.0f;
        int lastJobID = 0;

        void handleAsyncUpdate() override;
        void timerCallback() override;

        friend class ThreadPoolJobWithProgress;

        JUCE_DECLARE_NON_COPYABLE (BackgroundJobManager)
    };
} // namespace ostrel::engine
