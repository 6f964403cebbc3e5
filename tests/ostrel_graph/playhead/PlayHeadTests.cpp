#include <gtest/gtest.h>
#include <ostrel_graph/playhead/ostrel_PlayHead.h>
#include <thread>

using ostrel::graph::GuardedPair;
using ostrel::graph::PlayHead;
using Range = juce::Range<int64_t>;

TEST (PlayHeadTests, StartsStoppedAtZeroAndMapsEveryDeviceSampleToTheSyncPointWhileStopped)
{
    PlayHead head;
    EXPECT_EQ (head.getPosition(), 0);
    EXPECT_FALSE (head.isPlaying());

    head.setPosition (500);
    head.setDeviceSampleRange ({ 1000, 1512 });
    EXPECT_EQ (head.deviceToTimelinePosition (1000), 500);
    EXPECT_EQ (head.deviceToTimelinePosition (99999), 500);
}

TEST (PlayHeadTests, PlayingAdvancesWithTheDeviceAndLoopingFoldsIntoTheLoopRange)
{
    PlayHead head;
    head.setDeviceSampleRange ({ 10000, 10512 });
    head.play ({ 1000, 2000 }, true);

    EXPECT_TRUE (head.isLooping());
    EXPECT_EQ (head.getPosition(), 1000);
    EXPECT_EQ (head.deviceToTimelinePosition (10900), 1900);
    EXPECT_EQ (head.deviceToTimelinePosition (11000), 1000) << "the loop end is exclusive";
    EXPECT_EQ (head.deviceToTimelinePosition (11100), 1100);
    EXPECT_EQ (head.deviceToTimelinePosition (9900), 1900) << "before the sync point folds from the loop end";
    EXPECT_EQ (head.deviceToUnloopedTimelinePosition (11100), 2100);

    PlayHead shortLoop;
    shortLoop.play ({ 0, 50 }, true);
    EXPECT_FALSE (shortLoop.isLooping()) << "a range of 50 samples never loops";
}

TEST (PlayHeadTests, ALoopWithoutLengthDoesNotFold)
{
    PlayHead head;
    head.play();
    head.setLoopRange (true, { 300, 300 });
    head.setDeviceSampleRange ({ 100, 200 });
    EXPECT_EQ (head.getPosition(), 400);
}

TEST (PlayHeadTests, OnlyARealMoveCountsAsAUserInteraction)
{
    PlayHead head;
    head.setPosition (100);
    const auto stamp = head.getLastUserInteractionTime();

    head.setPosition (100);
    EXPECT_EQ (head.getLastUserInteractionTime(), stamp);

    head.setPosition (101);
    EXPECT_NE (head.getLastUserInteractionTime(), stamp);

    const auto afterMove = head.getLastUserInteractionTime();
    head.rebasePosition (5000);
    EXPECT_EQ (head.getLastUserInteractionTime(), afterMove);
    EXPECT_EQ (head.getPosition(), 5000);
}

TEST (PlayHeadTests, SettingTheLoopKeepsThePositionInsideTheNewLoop)
{
    PlayHead head;
    head.setPosition (100);

    head.setLoopRange (false, { 1000, 2000 });
    EXPECT_FALSE (head.isLooping());
    EXPECT_EQ (head.getLoopRange(), Range (0, 0)) << "turning looping off while off changes nothing";

    head.setLoopRange (true, { 1000, 2000 });
    EXPECT_EQ (head.getPosition(), 1000);
    EXPECT_EQ (head.getLoopRange(), Range (1000, 2000));

    head.setPosition (5000);
    EXPECT_EQ (head.getPosition(), 1000) << "the end folds to the start";
}

TEST (PlayHeadTests, RollInStaysUnloopedUntilABlockStartsInsideTheLoop)
{
    PlayHead head;
    head.play ({ 1000, 2000 }, true);
    head.setDeviceSampleRange ({ 0, 512 });
    head.setRollInToLoop (500);

    EXPECT_EQ (head.getPosition(), 500);
    head.setDeviceSampleRange ({ 400, 912 });
    EXPECT_TRUE (head.isRollingIntoLoop());
    EXPECT_EQ (head.deviceToTimelinePosition (1600), 2100) << "unlooped while rolling in";

    head.setDeviceSampleRange ({ 500, 1012 });
    EXPECT_FALSE (head.isRollingIntoLoop());
    EXPECT_EQ (head.getPosition(), 1000);
    EXPECT_EQ (head.deviceToTimelinePosition (1600), 1100);
}

TEST (PlayHeadTests, ScrubbingRepeatsTheWindowFromTheSyncPoint)
{
    PlayHead head;
    head.setPosition (10000);
    head.play();
    head.setUserDragging (true);

    EXPECT_EQ (head.getScrubWindowLength(), 3528);
    EXPECT_EQ (head.deviceToTimelinePosition (100), 10100);
    EXPECT_EQ (head.deviceToTimelinePosition (3528 + 100), 10100);

    head.setScrubWindowLength (0);
    EXPECT_EQ (head.deviceToTimelinePosition (100), 10000) << "no window: the head stays put";
}

TEST (PlayHeadTests, GuardedPairReadersNeverSeeHalfAWrite)
{
    GuardedPair pair;
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
                            for (int64_t i = 1; i <= 200000; ++i)
                                pair.set (i, -i);
                            done = true; });

    int64_t torn = 0;

    while (! done.load())
    {
        const auto [a, b] = pair.get();

        if (a != -b)
            ++torn;
    }

    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (pair.get(), std::make_pair (int64_t (200000), int64_t (-200000)));
}
