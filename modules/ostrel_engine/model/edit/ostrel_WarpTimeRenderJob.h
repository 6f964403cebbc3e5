#pragma once

#include <memory>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/export/ostrel_RenderManager.h>

namespace ostrel::engine
{
    /** Renders an audio clip's source through its warp markers and time-stretcher into a WAV
        proxy, for clips whose time is warped.

        What to render is taken from the clip when the job is made (message thread): the clip's
        segments between its warp markers, the time up to its warp end marker and its stretch
        mode, where no stretching and the plugin-played mode become the Pro mode. When the render
        fails the source is copied to the proxy instead and the job counts as failed.
    */
    class WarpTimeRenderJob : public RenderManager::Job
    {
    public:
        /** The job that renders into the destination: a job of any kind already rendering
            that file is shared, else a new warp-time job is made for the clip. */
        static RenderManager::Job::Ptr getOrCreateRenderJob (AudioClipBase&, const juce::File& source, const juce::File& destination);

        ~WarpTimeRenderJob() override;

        const AudioFile source;

        /** The mode the render uses. */
        TimeStretcher::Mode getTimeStretchMode() const noexcept { return renderingInfo->mode; }

    protected:
        bool setUpRender() override { return true; }
        bool renderNextBlock() override;
        bool completeRender() override { return completed; }

    private:
        WarpTimeRenderJob (AudioClipBase&, const AudioFile& source, const AudioFile& destination);

        bool completed = false;
        std::unique_ptr<AudioClipBase::ProxyRenderingInfo> renderingInfo;

        JUCE_DECLARE_NON_COPYABLE (WarpTimeRenderJob)
    };
} // namespace ostrel::engine
