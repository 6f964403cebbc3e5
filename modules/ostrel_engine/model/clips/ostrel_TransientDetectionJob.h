#pragma once

namespace ostrel::engine
{
    /** Finds the sudden onsets of an audio file in the background, for the warp markers of the
        clips that play it. */
    class TransientDetectionJob
    {
    public:
        /** Follows the level of a signal: it rises towards louder samples at the attack rate and
            falls towards quieter ones at the release rate. */
        struct EnvelopeFollower
        {
            /** Replaces each sample of the channel by the level after it; the level carries on
                into the next call. */
            void process (float* samples, int numSamples) noexcept;

            float envelope = 0.0f;
            float attack = 1.0f;
            float release = 0.002f;
        };
    };
} // namespace ostrel::engine
