#pragma once

#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    /** A job of the background thread pool that has a name and reports its progress. */
    class ThreadPoolJobWithProgress : public juce::ThreadPoolJob
    {
    public:
        explicit ThreadPoolJobWithProgress (const juce::String& name)
            : juce::ThreadPoolJob (name)
        {
        }
        ~ThreadPoolJobWithProgress() override = default;

        /** Progress from 0 to 1. */
        virtual float getCurrentTaskProgress() = 0;
        virtual bool canCancel() const { return false; }

        void setName (const juce::String& newName) { setJobName (newName); }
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

        JUCE_DECLARE_NON_COPYABLE (BackgroundJobManager)
    };
} // namespace ostrel::engine
