#include "ostrel_BeatDetection.h"

namespace ostrel::engine
{
    void BeatDetection::recordDetectedBlock (std::int64_t blockIndex)
    {
        if (! lastBlockIndex || blockIndex != *lastBlockIndex + 1)
            beatPositions.push_back (blockIndex * blockSize);

        lastBlockIndex = blockIndex;
    }
} // namespace ostrel::engine
