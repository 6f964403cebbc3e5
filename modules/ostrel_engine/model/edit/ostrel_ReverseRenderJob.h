#pragma once

#include <ostrel_engine/model/export/ostrel_RenderManager.h>

namespace ostrel::engine
{
    /** Renders an audio file backwards into a proxy file, for clips that play reversed.

        The render goes through a hidden temporary file beside the proxy, which replaces the
        proxy only when the whole file was reversed. When reversing fails the source is copied
        to the proxy instead and the job counts as failed.
    */
    class ReverseRenderJob : public RenderManager::Job
    {
    public:
        /** The job that renders into the destination: a job of any kind already rendering
            that file is shared, else a new reverse job is made. */
        static RenderManager::Job::Ptr getOrCreateRenderJob (Engine&, const juce::File& source, const AudioFile& destination);

        ~ReverseRenderJob() override;

        const juce::File source;

    protected:
        bool setUpRender() override { return true; }
        bool renderNextBlock() override;
        bool completeRender() override { return completed; }

    private:
        ReverseRenderJob (Engine&, const juce::File& source, const AudioFile& destination);

        bool completed = false;

        JUCE_DECLARE_NON_COPYABLE (ReverseRenderJob)
    };
} // namespace ostrel::engine
