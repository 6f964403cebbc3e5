#include "ostrel_Renderer.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        render_utils::RenderTaskFactory& currentTaskFactory()
        {
            static render_utils::RenderTaskFactory factory;
            return factory;
        }

        void stopAllTransports (Engine& engine)
        {
            for (auto* e : engine.getOpenEditRegistry().getEdits())
                e->getTransport().stop (false, false, true);
        }

        /** The framework's write-access test: an existing file that is not read-only, or a
            missing file in a folder that can be written. */
        bool canWriteTo (const juce::File& f)
        {
            return f != juce::File() && f.hasWriteAccess();
        }
    } // namespace

    //==============================================================================
    Renderer::Parameters::Parameters (Edit& e)
        : engine (e.engine)
        , edit (&e)
    {
    }

    //==============================================================================
    Renderer::RenderTask::RenderTask (const juce::String& description, const Parameters& p, std::atomic<float>* target)
        : ThreadPoolJobWithProgress (description)
        , params (p)
        , progressTarget (target != nullptr ? target : &ownProgress)
    {
    }

    Renderer::RenderTask::~RenderTask() = default;

    juce::ThreadPoolJob::JobStatus Renderer::RenderTask::runJob()
    {
        // Denormal results and inputs become zero on this thread from here on.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

        if (params.renderAsMidi)
        {
            errorText = renderMidi();
            return jobHasFinished;
        }

        return renderAudio() ? jobHasFinished : jobNeedsRunningAgain;
    }

    bool Renderer::RenderTask::renderAudio()
    {
        errorText = TRANS (noPlaybackGraphError);
        setProgress (1.0f);
        return true;
    }

    juce::String Renderer::RenderTask::renderMidi()
    {
        setProgress (1.0f);
        return TRANS (noPlaybackGraphError);
    }

    //==============================================================================
    juce::File Renderer::renderToFile (const juce::String& description, Parameters& params)
    {
        CRASH_TRACER;

        auto& engine = params.engine;
        stopAllTransports (engine);

        const auto& dest = params.destinationFile;

        if (params.edit == nullptr || params.tracksToRender.isZero() || ! canWriteTo (dest) || dest.isDirectory())
            return {};

        auto task = render_utils::createRenderTask (params, description, nullptr);
        auto& ui = engine.getUIBehaviour();

        if (task == nullptr)
        {
            ui.showWarningMessage (TRANS ("Couldn't render, as the selected region was empty"));
            return {};
        }

        ui.runTaskWithProgressBar (*task);

        params.resultPeak = task->params.resultPeak;
        params.resultRms = task->params.resultRms;
        params.resultLength = task->params.resultLength;

        if (dest.existsAsFile())
        {
            if (task->errorText.isEmpty())
                return dest;

            dest.deleteFile();
            ui.showWarningMessage (task->errorText);
            return {};
        }

        if (task->getCurrentTaskProgress() >= 0.9f && task->errorText.isNotEmpty())
            ui.showWarningMessage (task->errorText);

        return {};
    }

    juce::ReferenceCountedObjectPtr<ProjectItem> Renderer::renderToProjectItem (const juce::String& description, Parameters& params, int category)
    {
        CRASH_TRACER;

        if (params.edit == nullptr)
            return {};

        auto& edit = *params.edit;
        const auto projectID = edit.getProjectItemID().getProjectID();

        if (projectID == 0)
            return {};

        auto project = params.engine.getProjectManager().getProject (projectID);

        if (project == nullptr)
            return {};

        if (project->isReadOnly())
        {
            params.engine.getUIBehaviour().showWarningMessage (TRANS ("Couldn't add the new file to the project (because this project is read-only)"));
            return {};
        }

        const auto file = renderToFile (description, params);

        if (! file.existsAsFile())
            return {};

        const auto itemDescription = TRANS ("Rendered from edit") + " \"" + edit.getName() + "\" " + TRANS ("On") + " " + juce::Time::getCurrentTime().toString (true, true, true, false);

        return project->createNewItem (file, params.renderAsMidi ? "midi" : "wave", file.getFileNameWithoutExtension().trim(), itemDescription, static_cast<ProjectItem::Category> (category), true);
    }

    double Renderer::findLongestPluginTail (Edit& edit, const juce::Array<EditItemID>& trackIDs, const juce::Array<Clip*>& clips)
    {
        Plugin::Array plugins;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (trackIDs.contains (t.itemID))
                                            for (auto* p : t.getAllPlugins())
                                                plugins.addIfNotAlreadyThere (p);

                                        return true; });

        for (auto* c : clips)
            if (c != nullptr)
                if (auto* list = c->getPluginList())
                    for (auto* p : list->getPlugins())
                        plugins.addIfNotAlreadyThere (p);

        double longest = 0.0;

        for (auto* p : plugins)
        {
            const auto tail = p->getTailLength();

            if (std::isfinite (tail))
                longest = std::max (longest, tail);
        }

        return longest;
    }

    //==============================================================================
    std::unique_ptr<Renderer::RenderTask> render_utils::createRenderTask (const Renderer::Parameters& params, const juce::String& description, std::atomic<float>* progressTarget)
    {
        if (auto& factory = currentTaskFactory())
            return factory (params, description, progressTarget);

        return std::make_unique<Renderer::RenderTask> (description, params, progressTarget);
    }

    render_utils::RenderTaskFactory render_utils::setRenderTaskFactory (RenderTaskFactory newFactory)
    {
        return std::exchange (currentTaskFactory(), std::move (newFactory));
    }

    core::TimeDuration getTrackEndAllowance (Edit& edit, const juce::Array<EditItemID>& trackIDs)
    {
        return core::TimeDuration::fromSeconds (Renderer::findLongestPluginTail (edit, trackIDs, {}));
    }
} // namespace ostrel::engine
