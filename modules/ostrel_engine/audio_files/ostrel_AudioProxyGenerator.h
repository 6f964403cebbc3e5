#pragma once

#include <atomic>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>

namespace ostrel::engine
{
    /** Runs the jobs that write proxy files (reversed, warped or decoded copies of sources,
        rendered comps) on the engine's background pool, at most one job per proxy file, and
        cancels and deletes proxies on request. A member of the audio file manager.
        beginJob, deleteProxy and the queries are called on the message thread.
    */
    class AudioProxyGenerator
    {
    public:
        AudioProxyGenerator() = default;
        ~AudioProxyGenerator();

        //==============================================================================
        /** A job that writes one proxy file; its subclasses decide what goes into it. */
        class GeneratorJob : public ThreadPoolJobWithProgress
        {
        public:
            explicit GeneratorJob (const AudioFile& proxyFile);

            /** A job that never ran leaves the generator's and the background job manager's
                lists. */
            ~GeneratorJob() override;

            /** Renders the proxy (deleting what was there, and what a failed render left), then
                leaves the lists and has the audio file manager look at the proxy again on the
                message thread. */
            JobStatus runJob() override;
            float getCurrentTaskProgress() override { return progress.load(); }
            bool canCancel() const override { return false; }

            const AudioFile proxy;

        protected:
            /** Writes the proxy file; true when it succeeded. Runs on a pool thread and should
                return early when shouldExit() becomes true. */
            virtual bool render() = 0;

            /** 0 to 1, set by render() as it goes; 1 once the job has ended. */
            std::atomic<float> progress { 0.0f };

        private:
            friend class AudioProxyGenerator;
            AudioProxyGenerator* generator = nullptr;
            bool hasEnded = false;

            JUCE_DECLARE_NON_COPYABLE (GeneratorJob)
        };

        //==============================================================================
        /** Takes the job and starts it, unless a readable proxy is already there or a job for the
            same proxy runs: then the job is deleted without running. */
        void beginJob (GeneratorJob*);

        /** Whether a job for the proxy is running. */
        bool isProxyBeingGenerated (const AudioFile& proxy) const;

        /** The progress of the job writing the proxy, or 1 when none is. */
        float getProportionComplete (const AudioFile& proxy) const;

        /** Stops the job writing the proxy (waiting up to 10 s), then deletes the proxy file. */
        void deleteProxy (const AudioFile& proxy);

    private:
        juce::Array<GeneratorJob*> activeJobs;
        juce::CriticalSection jobListLock;

        GeneratorJob* findJob (const AudioFile& proxy) const;
        void jobFinished (GeneratorJob*);

        JUCE_DECLARE_NON_COPYABLE (AudioProxyGenerator)
    };
} // namespace ostrel::engine
