#include "ostrel_RenderManager.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    RenderManager::RenderManager (Engine& e)
        : engine (e)
    {
    }

    RenderManager::~RenderManager()
    {
        cancelPendingUpdate();
    }

    void RenderManager::cleanUp()
    {
        CRASH_TRACER;
        cancelPendingUpdate();
    }

    void RenderManager::handleAsyncUpdate() {}
} // namespace ostrel::engine
