#pragma once

#include <atomic>
#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class Clip;
    class Edit;
    class Engine;
    class ProjectItem;

    /** Turns a time range of an edit into a file, running the render as a job through the UI
        behaviour's progress display. */
    class Renderer
    {
    public:
        /** Everything a render needs, and what it measured. A copyable value. */
        struct Parameters
        {
            /** A record for the edit with every field at its default. */
            explicit Parameters (Edit&);

            Parameters (const Parameters&) = default;

            Engine& engine;
            Edit* edit = nullptr;

            /** Bit i selects the i-th track of the edit in a depth-first walk (folders before
                their contents); no bit set means nothing to render. */
            juce::BigInteger tracksToRender;

            /** When not empty, only these clips sound. */
            juce::Array<Clip*> clipsToRender;

            /** The file to write; empty for a render that only measures. */
            juce::File destinationFile;

            juce::AudioFormat* audioFormat = nullptr;
            int bitDepth = 16;
            int blockSize = 512;
            double sampleRate = 44100.0;

            /** The part of the edit to render, in seconds. */
            core::TimeRange timeRange;

            /** How far, in seconds, the render may go on past the end while audio still sounds. */
            double tailAllowance = 0.0;

            bool renderAsMidi = false;
            bool trimSilence = false;
            bool normalise = false;
            bool normaliseByRms = false; // wins over normalise
            float normaliseLevelDb = 0.0f;
            bool allowMono = true;
            bool forceMono = false;
            bool includePlugins = true;
            bool includeMasterPlugins = false;
            bool renderInRealTime = false;
            bool dither = false;
            bool requireAudio = true;

            /** Index of the writer's quality option. */
            int quality = 0;

            /** Passed to the writer; keys compare without regard to case. */
            juce::StringPairArray metadata;

            /** Read by the edit render job: one file per track. */
            bool renderTracksSeparately = false;

            /** Read by the edit render job: when not 0, the result joins the edit's project
                under this category. */
            int projectItemCategory = 0;

            /** Filled when the render finishes: the largest absolute sample written (at least
                0.0001), the mean RMS of the blocks and channels, and the seconds written. */
            float resultPeak = 0.0f;
            float resultRms = 0.0f;
            float resultLength = 0.0f;
        };

        //==============================================================================
        /** One render, stepped by a thread pool (or by the caller) until it reports that it
            has finished. errorText is empty while all is well. */
        class RenderTask : public ThreadPoolJobWithProgress
        {
        public:
            /** progressTarget may be null, in which case the task's own value is used. */
            RenderTask (const juce::String& description, const Parameters&, std::atomic<float>* progressTarget);
            ~RenderTask() override;

            /** One step: flushes denormals, then renders MIDI in one go, or the next block of audio. */
            JobStatus runJob() override;

            float getCurrentTaskProgress() override { return progressTarget->load(); }
            bool canCancel() const override { return false; }

            Parameters params;
            juce::String errorText;

        protected:
            /** Renders the next stretch of audio into params.destinationFile and returns true once
                the render is complete (setting errorText on failure). The audio comes from the
                edit's playback graph built for offline use; this class has no graph, so it
                reports noPlaybackGraphError and finishes. */
            virtual bool renderAudio();

            /** Writes the MIDI file in one go; returns an error text, empty on success. */
            virtual juce::String renderMidi();

            /** Writes the progress (0 to 1) where the caller reads it. */
            void setProgress (float p) { progressTarget->store (p); }

        private:
            std::atomic<float> ownProgress { 0.0f };
            std::atomic<float>* progressTarget;

            JUCE_DECLARE_NON_COPYABLE (RenderTask)
        };

        /** The error of a render task that has no playback graph to render from. */
        static constexpr const char* noPlaybackGraphError = "Rendering needs the playback graph, which this build does not have yet";

        //==============================================================================
        /** Renders into params.destinationFile and returns it; an empty file when nothing was
            rendered. Refuses without a selected track or a writable destination; a task's error
            is shown as a warning and its file deleted. Stops every transport first. */
        static juce::File renderToFile (const juce::String& description, Parameters&);

        /** Renders like renderToFile and adds the file to the edit's project under the category;
            null when the edit has no known project, the project is read-only (with a warning)
            or nothing was rendered. */
        static juce::ReferenceCountedObjectPtr<ProjectItem> renderToProjectItem (const juce::String& description, Parameters&, int category);

        /** The longest tail (seconds) of the plugins of the listed tracks and of the clips'
            plugin lists, each plugin counted once; an infinite tail counts as 0. */
        static double findLongestPluginTail (Edit&, const juce::Array<EditItemID>& trackIDs, const juce::Array<Clip*>& clips);

    private:
        Renderer() = delete;
    };

    //==============================================================================
    namespace render_utils
    {
        /** Makes the task for a render: null when there is nothing that can be rendered. */
        std::unique_ptr<Renderer::RenderTask> createRenderTask (const Renderer::Parameters&, const juce::String& description, std::atomic<float>* progressTarget);

        /** What createRenderTask calls to make a task. The default makes a Renderer::RenderTask,
            which cannot render until the engine can build a playback graph for offline use;
            replacing it is how a different render is put in place. Returns the factory it
            replaced; an empty function restores the default. */
        using RenderTaskFactory = std::function<std::unique_ptr<Renderer::RenderTask> (const Renderer::Parameters&, const juce::String& description, std::atomic<float>* progressTarget)>;
        RenderTaskFactory setRenderTaskFactory (RenderTaskFactory);
    } // namespace render_utils

    /** The tail that the plugins of the tracks need after a rendered range. */
    core::TimeDuration getTrackEndAllowance (Edit&, const juce::Array<EditItemID>& trackIDs);
} // namespace ostrel::engine
