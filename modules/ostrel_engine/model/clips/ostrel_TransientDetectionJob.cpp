#include "ostrel_TransientDetectionJob.h"

#include <cmath>

namespace ostrel::engine
{
    void TransientDetectionJob::EnvelopeFollower::process (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = std::abs (samples[i]);

            if (a > envelope)
                envelope += (a - envelope) * attack;
            else if (a < envelope)
                envelope -= (envelope - a) * release;

            samples[i] = envelope;
        }
    }
} // namespace ostrel::engine
