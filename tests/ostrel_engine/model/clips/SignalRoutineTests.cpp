#include <gtest/gtest.h>
#include <ostrel_engine/model/clips/ostrel_BeatDetection.h>
#include <ostrel_engine/model/clips/ostrel_TransientDetectionJob.h>

#include <vector>

using namespace ostrel::engine;

TEST (EnvelopeFollowerTests, FollowsTheLevelUpAtTheAttackRateAndDownAtTheReleaseRate)
{
    struct Case
    {
        const char* name;
        float start, attack, release;
        std::vector<float> input, expected;
        float expectedLevel;
    };

    const Case cases[] = {
        { "jumps to peaks, decays slowly", 0.0f, 1.0f, 0.002f, { 0.5f, -0.8f, 0.0f, 0.0f }, { 0.5f, 0.8f, 0.7984f, 0.7968032f }, 0.7968032f },
        { "rises part way", 0.0f, 0.5f, 0.5f, { 1.0f, 1.0f, 0.0f }, { 0.5f, 0.75f, 0.375f }, 0.375f },
        { "negative samples count by size", 0.2f, 0.5f, 0.5f, { -0.6f, 0.2f }, { 0.4f, 0.3f }, 0.3f },
        { "an equal sample keeps the level", 0.25f, 0.5f, 0.5f, { 0.25f, -0.25f }, { 0.25f, 0.25f }, 0.25f },
        { "an empty block changes nothing", 0.3f, 1.0f, 0.002f, {}, {}, 0.3f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransientDetectionJob::EnvelopeFollower follower { c.start, c.attack, c.release };
        auto samples = c.input;
        follower.process (samples.data(), (int) samples.size());

        ASSERT_EQ (samples.size(), c.expected.size());

        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR (samples[i], c.expected[i], 1.0e-6f) << "sample " << i;

        EXPECT_NEAR (follower.envelope, c.expectedLevel, 1.0e-6f);
    }
}

TEST (EnvelopeFollowerTests, TheLevelCarriesAcrossBlocks)
{
    TransientDetectionJob::EnvelopeFollower whole, split;
    std::vector<float> a { 0.9f, 0.1f, 0.0f, 0.4f, 0.0f, 0.0f }, b = a;

    whole.process (a.data(), 6);
    split.process (b.data(), 2);
    split.process (b.data() + 2, 4);

    EXPECT_EQ (a, b);
    EXPECT_EQ (whole.envelope, split.envelope);
}

TEST (BeatDetectionTests, ARunOfDetectedBlocksGivesOneBeatAtItsFirstBlock)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> blocks, expectedPositions;
    };

    const Case cases[] = {
        { "the first block is always a beat", { 0 }, { 0 } },
        { "two loud blocks in a row give one beat", { 5, 6 }, { 5120 } },
        { "loud, quiet, loud give two", { 5, 7 }, { 5120, 7168 } },
        { "a long run", { 1, 2, 3, 4, 10, 11, 20 }, { 1024, 10240, 20480 } },
        { "a repeated block starts again", { 3, 3 }, { 3072, 3072 } },
        { "nothing detected", {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BeatDetection detection (1024);

        for (auto b : c.blocks)
            detection.recordDetectedBlock (b);

        EXPECT_EQ (detection.getBeatPositions(), c.expectedPositions);
    }
}
