#pragma once

#include <atomic>
#include <cstdint>
#include <juce_events/juce_events.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>

namespace ostrel::engine
{
    class Engine;

    /** Knows every live render job of the engine so that clients can share the job that renders a file.

        A job writes one target file (its proxy) in steps on the background-job manager's pool.
        Finished jobs are deleted on the message thread once nobody refers to them.
    */
    class RenderManager : public juce::DeletedAtShutdown
        , private juce::AsyncUpdater
    {
    public:
        explicit RenderManager (Engine&);
        ~RenderManager() override;

        //==============================================================================
        /** The base of the background jobs that render one audio file.

            Making a job registers it with the manager; it then starts on the message thread
            (registered with the background-job manager and queued on its pool), sets up once,
            renders block by block and completes. Its listeners hear of the start and, exactly
            once, of the end, always on the message thread.

            Jobs are shared by counting: whoever gets a job from the manager or makes one holds
            one count (a Job::Ptr). When only the job's own count is left, nobody wants the
            render any more and the job is cancelled.
        */
        class Job : public ThreadPoolJobWithProgress
            , private juce::MessageListener
            , private juce::Timer
        {
        public:
            using Ptr = juce::ReferenceCountedObjectPtr<Job>;

            ~Job() override;

            /** One step on a pool thread. */
            JobStatus runJob() override;

            float getCurrentTaskProgress() override { return progress.load(); }
            bool canCancel() const override { return false; }

            /** Asks the job to stop; unless it has already finished it is reported as failed at once. */
            void cancelJob();

            /** True once the job has been asked to stop. */
            bool isStopRequested() const noexcept { return stopRequested.load() || shouldExit(); }

            //==============================================================================
            struct Listener
            {
                virtual ~Listener() = default;
                virtual void renderJobStarted (Job&) {}
                virtual void renderJobFinished (Job&, bool completedOk) = 0;
            };

            /** Message thread only. */
            void addListener (Listener* l) { listeners.add (l); }
            void removeListener (Listener* l) { listeners.remove (l); }

            //==============================================================================
            void incReferenceCount() noexcept { ++referenceCount; }

            /** Drops one count. Never deletes the job itself: a job nobody refers to is deleted
                later on the message thread. */
            void decReferenceCount() noexcept;

            /** For Job::Ptr: drops one count and always answers that the caller must not delete. */
            bool decReferenceCountWithoutDeleting() noexcept
            {
                decReferenceCount();
                return false;
            }

            int getReferenceCount() const noexcept { return referenceCount.load(); }

            Engine& engine;

            /** The file the job writes; a null file for jobs that write none. */
            const AudioFile proxy;

        protected:
            Job (Engine&, const AudioFile& proxyFile);

            /** Called once before the first block; false ends the job at once (completeRender still runs). */
            virtual bool setUpRender() = 0;

            /** Renders the next stretch; true once rendering is done. */
            virtual bool renderNextBlock() = 0;

            /** True when the proxy is complete and valid. */
            virtual bool completeRender() = 0;

            /** 0 to 1; written by the render routines on the pool thread. */
            std::atomic<float> progress { 0.0f };

        private:
            friend class RenderManager;

            enum MessageType : int
            {
                started = 0,
                finishedOk = 1,
                finishedFailed = 2
            };

            struct UpdateMessage : public juce::Message
            {
                explicit UpdateMessage (int t) : type (t) {}
                const int type;
            };

            juce::ListenerList<Listener> listeners;
            std::atomic<int> referenceCount { 0 };
            Ptr selfReference;
            juce::CriticalSection messageLock, completionLock;
            juce::Array<int> pendingMessages;
            std::atomic<bool> stopRequested { false };
            bool hasStarted = false, completionSent = false, reportedSuccess = false;

            RenderManager& getManager() const;
            void sendCompletion (bool completedOk);
            void handleMessage (const juce::Message&) override;
            void timerCallback() override;

            JUCE_DECLARE_NON_COPYABLE (Job)
        };

        //==============================================================================
        /** The file "render_" + the hash in signed decimal + ".wav" in the folder. */
        static AudioFile getRenderFile (Engine&, const juce::File& folder, std::int64_t hash);

        /** The first unfinished job whose proxy is the file, or null. */
        Job::Ptr findJobForFile (const AudioFile&);

        /** Every unfinished job whose proxy is the file. */
        juce::ReferenceCountedArray<Job> findJobsForFile (const AudioFile&);

        /** The number of jobs that have not yet sent their completion. */
        int getNumJobs() const;

        /** Stops and forgets every job; called once at shut-down. */
        void cleanUp();

        Engine& engine;

        /** Guards the list of unfinished jobs; job factories search it under this lock. */
        juce::CriticalSection jobsLock;

    private:
        juce::Array<Job*> jobs, finishedJobs;
        juce::OwnedArray<Job> deletionQueue;
        juce::CriticalSection finishedLock;

        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (RenderManager)
    };
} // namespace ostrel::engine
