#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_FollowActions.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDisplayFormat.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/timestretch/ostrel_TimeStretch.h>
#include <ostrel_engine/utilities/ostrel_ResamplingQuality.h>

#include <atomic>
#include <thread>

using namespace ostrel::engine;
using ostrel::core::BeatDuration;
using ostrel::core::BeatPosition;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;

namespace
{
    const juce::Identifier valueID ("value"), lengthID ("length");

    using AtomicBool = AtomicWrapper<bool>;
    using AtomicFloat = AtomicWrapper<float>;
    using RelaxedBool = AtomicWrapper<bool, DummyConstrainer<bool>, std::memory_order_relaxed>;
    using AtomicTimePosition = AtomicWrapper<TimePosition, DummyConstrainer<TimePosition>, std::memory_order_relaxed>;
    using AtomicTimeDuration = AtomicWrapper<TimeDuration, DummyConstrainer<TimeDuration>, std::memory_order_relaxed>;
    using AtomicBeatPosition = AtomicWrapper<BeatPosition, DummyConstrainer<BeatPosition>, std::memory_order_relaxed>;
    using AtomicBeatDuration = AtomicWrapper<BeatDuration, DummyConstrainer<BeatDuration>, std::memory_order_relaxed>;
    using MinOneBeat = AtomicWrapper<BeatDuration, MinBeatConstrainer<1>, std::memory_order_relaxed>;

    /** The stored text of a value written through a cached value, and the value read back from a text. */
    template <typename Type>
    juce::String textWritten (Type value)
    {
        juce::ValueTree tree ("T");
        juce::CachedValue<Type> cached (tree, valueID, nullptr);
        cached = value;
        return tree[valueID].toString();
    }

    template <typename Type>
    Type valueRead (const juce::String& text, Type defaultValue = {})
    {
        juce::ValueTree tree ("T", { { valueID, text } });
        juce::CachedValue<Type> cached (tree, valueID, nullptr, defaultValue);
        return cached.get();
    }
} // namespace

TEST (CachedValueTests, MinBeatConstrainerAppliesToReadValuesButNotToTheDefault)
{
    juce::ValueTree tree ("CURVE");
    juce::CachedValue<MinOneBeat> length (tree, lengthID, nullptr);
    EXPECT_EQ (length.get().get(), BeatDuration()) << "no property: the zero default, unconstrained";

    tree.setProperty (lengthID, 0.5, nullptr);
    EXPECT_EQ (length.get().get(), BeatDuration::fromBeats (1.0));

    tree.setProperty (lengthID, 2.5, nullptr);
    EXPECT_EQ (length.get().get(), BeatDuration::fromBeats (2.5));

    tree.removeProperty (lengthID, nullptr);
    EXPECT_EQ (length.get().get(), BeatDuration());

    // Values made from plain values are constrained; NaN passes through.
    length = BeatDuration::fromBeats (0.25);
    EXPECT_EQ (length.get().get(), BeatDuration::fromBeats (1.0));
    EXPECT_DOUBLE_EQ (double (tree[lengthID]), 1.0);
    EXPECT_TRUE (std::isnan (MinOneBeat (BeatDuration::fromBeats (std::nan (""))).get().inBeats()));
}

TEST (CachedValueTests, SettingTheCachedValueWritesOnlyWhenItDiffersOrThePropertyIsMissing)
{
    juce::UndoManager undo;
    juce::ValueTree tree ("LEVEL");
    juce::CachedValue<AtomicFloat> gain (tree, valueID, &undo);

    gain = 0.0f; // equal to the default, but the property is missing: written
    EXPECT_TRUE (tree.hasProperty (valueID));
    undo.beginNewTransaction();

    gain = 0.1f;
    undo.beginNewTransaction();
    const int stepsBefore = undo.getUndoDescriptions().size();

    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++writes; }
        int writes = 0;
    } counter;
    tree.addListener (&counter);

    gain = 0.1f;
    EXPECT_EQ (counter.writes, 0);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (undo.getUndoDescriptions().size(), stepsBefore);

    gain = 0.1000001f;
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    undo.undo();
    EXPECT_EQ (gain.get().get(), 0.1f) << "an undo refreshes the cached copy";
    tree.removeListener (&counter);
}

TEST (CachedValueTests, WrappersOfEveryInstanceTypeRoundTripThroughTheTree)
{
    juce::ValueTree tree ("T");

    juce::CachedValue<AtomicBool> flag (tree, "flag", nullptr);
    juce::CachedValue<RelaxedBool> relaxedFlag (tree, "relaxedFlag", nullptr, true);
    juce::CachedValue<AtomicTimePosition> start (tree, "start", nullptr);
    juce::CachedValue<AtomicTimeDuration> length (tree, "length", nullptr);
    juce::CachedValue<AtomicBeatPosition> beat (tree, "beat", nullptr);
    juce::CachedValue<AtomicBeatDuration> beats (tree, "beats", nullptr);

    EXPECT_FALSE (flag.get());
    EXPECT_TRUE (relaxedFlag.get());

    flag = true;
    start = TimePosition::fromSeconds (1.5);
    length = TimeDuration::fromSeconds (2.25);
    beat = BeatPosition::fromBeats (3.0);
    beats = BeatDuration::fromBeats (0.5);

    EXPECT_TRUE (bool (tree["flag"]));
    EXPECT_DOUBLE_EQ (double (tree["start"]), 1.5);
    EXPECT_DOUBLE_EQ (double (tree["length"]), 2.25);
    EXPECT_DOUBLE_EQ (double (tree["beat"]), 3.0);
    EXPECT_DOUBLE_EQ (double (tree["beats"]), 0.5);

    tree.setProperty ("start", "4", nullptr);
    EXPECT_EQ (start.get().get(), TimePosition::fromSeconds (4.0));

    AtomicTimePosition copy (start.get());
    EXPECT_EQ (copy, start.get());
    EXPECT_EQ (copy.get(), TimePosition::fromSeconds (4.0));
}

TEST (CachedValueTests, ReadersOnOtherThreadsNeverSeeATornValue)
{
    juce::ValueTree tree ("CLIP");
    juce::CachedValue<AtomicTimePosition> start (tree, "start", nullptr);

    const auto a = TimePosition::fromSeconds (1.0 / 3.0), b = TimePosition::fromSeconds (-7.0e300);
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 }, reads { 0 };

    std::thread reader ([&]
                        {
                            while (! done.load())
                            {
                                const auto t = start.get().get();

                                if (! (t == a || t == b || t == TimePosition()))
                                    ++bad;

                                ++reads;
                            } });

    for (int i = 0; i < 20000 || reads.load() < 1000; ++i)
        start = (i % 2 == 0) ? a : b;

    done = true;
    reader.join();
    EXPECT_EQ (bad.load(), 0);
}

//==============================================================================
TEST (CachedValueTests, EnumerationsAreStoredAsTextAndReadExactly)
{
    // Resampling quality
    EXPECT_EQ (valueRead<ResamplingQuality> ("sincBest"), ResamplingQuality::sincBest);
    EXPECT_EQ (valueRead<ResamplingQuality> ("sincFast"), ResamplingQuality::sincFast);
    EXPECT_EQ (valueRead<ResamplingQuality> ("sincMedium"), ResamplingQuality::sincMedium);
    EXPECT_EQ (valueRead<ResamplingQuality> ("SincBest", ResamplingQuality::sincFast), ResamplingQuality::lagrange);
    EXPECT_EQ (valueRead<ResamplingQuality> ("", ResamplingQuality::sincFast), ResamplingQuality::lagrange);
    EXPECT_EQ (textWritten (ResamplingQuality::sincMedium), "sincMedium");
    EXPECT_EQ (textWritten (static_cast<ResamplingQuality> (7)), "lagrange");
    EXPECT_EQ (textWritten (static_cast<ResamplingQuality> (-1)), "lagrange");

    // Automation mode
    const char* modes[] = { "read", "touch", "latch", "write" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (valueRead<AutomationMode> (modes[i]), static_cast<AutomationMode> (i));
        EXPECT_EQ (textWritten (static_cast<AutomationMode> (i)), modes[i]);
    }

    EXPECT_EQ (valueRead<AutomationMode> ("Write"), AutomationMode::latch);
    EXPECT_EQ (valueRead<AutomationMode> ("off"), AutomationMode::latch);

    // Follow-action duration type
    EXPECT_EQ (valueRead<Clip::FollowActionDurationType> ("loops"), Clip::FollowActionDurationType::loops);
    EXPECT_EQ (valueRead<Clip::FollowActionDurationType> ("Loops", Clip::FollowActionDurationType::loops), Clip::FollowActionDurationType::beats);
    EXPECT_EQ (textWritten (Clip::FollowActionDurationType::loops), "loops");
    EXPECT_EQ (textWritten (Clip::FollowActionDurationType::beats), "beats");

    // Timecode display format
    const char* formats[] = { "seconds", "beats", "fps24", "fps25", "fps30" };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (valueRead<TimecodeDisplayFormat> (formats[i], { 3 }).type, i);
        EXPECT_EQ (textWritten (TimecodeDisplayFormat { i }), formats[i]);
    }

    EXPECT_EQ (valueRead<TimecodeDisplayFormat> ("FPS30", { 3 }).type, 0);
    EXPECT_EQ (textWritten (TimecodeDisplayFormat { 9 }), "seconds");
}

TEST (CachedValueTests, FollowActionsUseTheirTwentySevenNames)
{
    const char* names[] = { "none", "globalStop", "globalReturnToArrangement", "globalPlayAgain", "trackPrevious", "trackNext", "trackFirst", "trackLast", "trackAny", "trackOther", "trackRoundRobin", "currentGroupPrevious", "currentGroupNext", "currentGroupFirst", "currentGroupLast", "currentGroupAny", "currentGroupOther", "currentGroupRoundRobin", "previousGroupFirst", "previousGroupLast", "previousGroupAny", "nextGroupFirst", "nextGroupLast", "nextGroupAny", "otherGroupFirst", "otherGroupLast", "otherGroupAny" };
    static_assert (std::size (names) == numFollowActions);

    for (int i = 0; i < numFollowActions; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (valueRead<FollowAction> (names[i]), static_cast<FollowAction> (i));
        EXPECT_EQ (textWritten (static_cast<FollowAction> (i)), names[i]);
    }

    EXPECT_EQ (valueRead<FollowAction> ("trackAny"), FollowAction::trackAny);
    EXPECT_EQ (static_cast<int> (FollowAction::trackAny), 8);
    EXPECT_EQ (valueRead<FollowAction> ("", FollowAction::trackAny), FollowAction::none);
    EXPECT_EQ (valueRead<FollowAction> ("TrackAny", FollowAction::trackAny), FollowAction::none);
    EXPECT_EQ (textWritten (static_cast<FollowAction> (27)), "none");
}

TEST (CachedValueTests, ProjectItemIDsAndStretchOptionsAreStoredAsTheirTextForms)
{
    EXPECT_EQ (textWritten (ProjectItemID (0x1a, 0x2b)), "1a/2b");
    EXPECT_EQ (valueRead<ProjectItemID> ("1a/2b"), ProjectItemID (0x1a, 0x2b));
    EXPECT_EQ (valueRead<ProjectItemID> ("1a/zz", ProjectItemID (1, 2)), ProjectItemID());

    using Options = TimeStretcher::ElastiqueProOptions;
    const Options defaults;
    EXPECT_FALSE (defaults.midSideStereo || defaults.synchroniseStretchAndPitch || defaults.preserveFormants);
    EXPECT_EQ (defaults.envelopeOrder, 64);

    EXPECT_EQ (textWritten (Options { true, false, true, 128 }), "1/1/0/1/128");
    EXPECT_EQ (valueRead<Options> ("1/1/0/1/128"), (Options { true, false, true, 128 }));
    EXPECT_EQ (valueRead<Options> ("1/0/-3/0/32"), (Options { false, true, false, 32 }));

    for (auto* bad : { "", "0/1/1/1/32", "1/1/1/1", "1/1/1/1/32/5", "1/1/1/1/32/", "/1/1/1/1/32" })
    {
        SCOPED_TRACE (bad);
        EXPECT_EQ (Options::fromString (bad), defaults);
    }

    // Bound with the default options, a missing property reads as them.
    juce::ValueTree clip ("AUDIOCLIP");
    juce::CachedValue<Options> options (clip, "elastiqueOptions", nullptr, Options());
    EXPECT_EQ (options.get(), defaults);
}
