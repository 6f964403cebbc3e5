#pragma once

namespace ostrel::engine
{
    /** Plays audio clips through an ARA plugin. */
    class ARAClipPlayer
    {
    public:
        /** The process-wide shared ARA plugin instance. */
        class MelodyneInstanceFactory
        {
        public:
            /** Whether ARA hosting exists on this platform. */
            static bool isAvailable();

            /** Releases the shared instance, when one was made. */
            static void shutdown();
        };
    };
} // namespace ostrel::engine
