#include "ostrel_ARAClipPlayer.h"

namespace ostrel::engine
{
    // ARA plugins cannot be hosted on this platform, so no shared instance is ever made.
    bool ARAClipPlayer::MelodyneInstanceFactory::isAvailable() { return false; }
    void ARAClipPlayer::MelodyneInstanceFactory::shutdown() {}
} // namespace ostrel::engine
