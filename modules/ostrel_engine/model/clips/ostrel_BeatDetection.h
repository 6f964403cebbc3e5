#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel::engine
{
    /** The beats an audio clip's automatic beat detection finds: the source is read in blocks of
        a fixed size, and each loud block it reports starts a beat unless it directly follows the
        previous loud block, so that a run of loud blocks gives a single beat. */
    class BeatDetection
    {
    public:
        explicit BeatDetection (std::int64_t blockSizeInSamples) noexcept : blockSize (blockSizeInSamples) {}

        /** Notes a loud block; a block that does not follow the last noted one starts a beat at
            its first sample. */
        void recordDetectedBlock (std::int64_t blockIndex);

        /** The beat positions found so far, in samples from the start of the analysed range. */
        const std::vector<std::int64_t>& getBeatPositions() const noexcept { return beatPositions; }

        std::int64_t getBlockSize() const noexcept { return blockSize; }

    private:
        std::int64_t blockSize;
        std::vector<std::int64_t> beatPositions;
        std::optional<std::int64_t> lastBlockIndex;
    };
} // namespace ostrel::engine
