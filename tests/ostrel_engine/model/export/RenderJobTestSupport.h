#pragma once

#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/model/export/ostrel_RenderManager.h>
#include <zephlan_test_support/MessageLoop.h>

#include <string>
#include <vector>

namespace ostrel::engine::test
{
    /** Records what render jobs tell their listeners, and whether each notice came only after
        the job had left the pool. */
    struct RenderJobRecorder : public RenderManager::Job::Listener
    {
        void renderJobStarted (RenderManager::Job&) override { events.push_back ("started"); }

        void renderJobFinished (RenderManager::Job& job, bool ok) override
        {
            events.push_back (ok ? "finished ok" : "finished failed");
            finishedOutsidePool = ! job.engine.getBackgroundJobManager().getThreadPool().contains (&job);
        }

        bool hasFinished() const
        {
            return ! events.empty() && events.back().rfind ("finished", 0) == 0;
        }

        std::vector<std::string> events;
        bool finishedOutsidePool = false;
    };

    /** An engine in a test folder, with the message loop at hand. */
    class RenderJobFixture : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
        }

        void TearDown() override
        {
            zephlan::test::runMessageLoopFor (20);
            engine.reset();
            EngineFixture::TearDown();
        }

        bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
        {
            return zephlan::test::runMessageLoopUntil (condition, timeoutMs);
        }

        void runFor (int milliseconds) { zephlan::test::runMessageLoopFor (milliseconds); }

        std::unique_ptr<Engine> engine;
    };
} // namespace ostrel::engine::test
