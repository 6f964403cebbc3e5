#pragma once

#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class Engine;

    /** Knows every live render job of the engine so that clients can share the job that renders a file. */
    class RenderManager : public juce::DeletedAtShutdown
        , private juce::AsyncUpdater
    {
    public:
        explicit RenderManager (Engine&);
        ~RenderManager() override;

        /** Stops and forgets every job; called once at shut-down. */
        void cleanUp();

        Engine& engine;

    private:
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (RenderManager)
    };
} // namespace ostrel::engine
