#include "ostrel_ARAClipPlayer.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    // ARA plugins cannot be hosted on this platform, so no shared instance is ever made.
    bool ARAClipPlayer::MelodyneInstanceFactory::isAvailable() { return false; }

    void ARAClipPlayer::MelodyneInstanceFactory::shutdown()
    {
        CRASH_TRACER;
    }
} // namespace ostrel::engine
