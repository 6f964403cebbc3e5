#pragma once

#include "../../utilities/EngineTestSupport.h"

#include <functional>
#include <optional>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/export/ostrel_Renderer.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <zephlan_test_support/MessageLoop.h>

namespace ostrel::engine::test
{
    /** A render task that writes the range as stereo audio of a constant level in the record's
        format, one block per step. It stands in for the graph render. */
    class FileWritingRenderTask : public Renderer::RenderTask
    {
    public:
        using Renderer::RenderTask::RenderTask;

        /** Called at the first step, while the render is under way. */
        std::function<void (FileWritingRenderTask&)> onFirstStep;

        float level = 0.25f;
        juce::String errorToReport;
        bool writeNothing = false;

    protected:
        bool renderAudio() override
        {
            if (! started)
            {
                started = true;

                if (onFirstStep)
                    onFirstStep (*this);

                if (writeNothing)
                {
                    errorText = errorToReport;
                    return true;
                }

                auto out = params.destinationFile.createOutputStream();

                if (out == nullptr || params.audioFormat == nullptr)
                {
                    errorText = "Couldn't write to target file";
                    return true;
                }

                writer.reset (params.audioFormat->createWriterFor (out.get(), params.sampleRate, 2, 32, {}, 0));

                if (writer == nullptr)
                {
                    errorText = "Couldn't write to target file";
                    return true;
                }

                out.release();
                totalFrames = juce::roundToInt (params.timeRange.getLength().inSeconds() * params.sampleRate);
            }

            const auto frames = std::min (params.blockSize, totalFrames - framesDone);

            if (frames > 0)
            {
                juce::AudioBuffer<float> block (2, frames);

                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (block.getWritePointer (ch), level, frames);

                writer->writeFromAudioSampleBuffer (block, 0, frames);
                framesDone += frames;
            }

            setProgress (totalFrames > 0 ? (float) framesDone / (float) totalFrames : 1.0f);

            if (framesDone < totalFrames)
                return false;

            writer.reset();
            params.resultPeak = std::max (level, 0.0001f);
            params.resultLength = (float) (framesDone / params.sampleRate);
            errorText = errorToReport;
            setProgress (1.0f);
            return true;
        }

    private:
        std::unique_ptr<juce::AudioFormatWriter> writer;
        bool started = false;
        int totalFrames = 0, framesDone = 0;
    };

    /** Puts file-writing tasks in place of the render for its lifetime, and records every task
        asked for. */
    class RenderSpy
    {
    public:
        RenderSpy()
        {
            previous = render_utils::setRenderTaskFactory ([this] (const Renderer::Parameters& p, const juce::String& description, std::atomic<float>* target)
                                                               -> std::unique_ptr<Renderer::RenderTask>
                                                           {
                                                               calls.push_back ({ description, p });

                                                               if (! makeTasks)
                                                                   return nullptr;

                                                               auto task = std::make_unique<FileWritingRenderTask> (description, p, target);
                                                               task->level = level;
                                                               task->errorToReport = error;
                                                               task->writeNothing = writeNothing;
                                                               task->onFirstStep = onFirstStep;
                                                               return task; });
        }

        ~RenderSpy() { render_utils::setRenderTaskFactory (std::move (previous)); }

        struct Call
        {
            juce::String description;
            Renderer::Parameters params;
        };

        std::vector<Call> calls;
        bool makeTasks = true, writeNothing = false;
        float level = 0.25f;
        juce::String error;
        std::function<void (FileWritingRenderTask&)> onFirstStep;

    private:
        render_utils::RenderTaskFactory previous;
    };

    /** Runs every task it is given to its end on the calling thread, and keeps the notices. */
    class TaskRunningUIBehaviour : public TestUIBehaviour
    {
    public:
        void runTaskWithProgressBar (ThreadPoolJobWithProgress& job) override
        {
            ++tasksRun;

            while (job.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            {
            }
        }

        void showInfoMessage (const juce::String& m) override { messages.add (m); }
        void showWarningMessage (const juce::String& m) override { messages.add (m); }

        juce::StringArray messages;
        int tasksRun = 0;
    };

    /** A plugin whose tail is its element's "tail" (seconds; "inf" for an endless one). */
    class TailPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "tailPlugin";

        explicit TailPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
        }

        ~TailPlugin() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return "Tail"; }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return "Tail"; }

        double getTailLength() override
        {
            const auto text = state.getProperty ("tail").toString();
            return text == "inf" ? std::numeric_limits<double>::infinity() : text.getDoubleValue();
        }
    };

    /** Settings in a test folder, temporary files in another. */
    class IsolatedPropertyStorage : public TestPropertyStorage
    {
    public:
        IsolatedPropertyStorage (const juce::File& prefs, const juce::File& cache)
            : TestPropertyStorage (prefs)
            , cacheFolder (cache)
        {
        }

        juce::File getAppCacheFolder() override
        {
            cacheFolder.createDirectory();
            return cacheFolder;
        }

        juce::File cacheFolder;
    };
} // namespace ostrel::engine::test
