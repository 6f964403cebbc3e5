#include "../../utilities/EngineTestSupport.h"

#include <atomic>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoRemapSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <thread>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatDuration;
using ostrel::core::BeatPosition;
using ostrel::core::BeatRange;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    TimePosition secs (double s) { return TimePosition::fromSeconds (s); }
    BeatPosition beat (double b) { return BeatPosition::fromBeats (b); }
    BeatDuration beats (double b) { return BeatDuration::fromBeats (b); }
    TimeRange timeRange (double start, double end) { return TimeRange::between (secs (start), secs (end)); }

    /** Counts the change notices of one selectable. */
    struct Notices : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override {}
        int changes = 0;
    };

    class TempoSequenceTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            edit = Edit::createEdit (*engine, Edit::forEditing);
            ASSERT_NE (edit, nullptr);
            sequence = &edit->tempoSequence;
            edit->getUndoManager().clearUndoHistory();
        }

        void TearDown() override
        {
            sequence = nullptr;
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        /** Binds the sequence to the tree of the XML text. */
        void load (const juce::String& xml)
        {
            tree = juce::ValueTree::fromXml (xml);
            ASSERT_TRUE (tree.isValid()) << xml;
            sequence->setState (tree);
        }

        juce::Array<double> tempoBeats() const
        {
            juce::Array<double> result;

            for (auto* t : sequence->getTempos())
                result.add (t->startBeat.get().inBeats());

            return result;
        }

        juce::Array<double> timeSigBeats() const
        {
            juce::Array<double> result;

            for (auto* t : sequence->getTimeSigs())
                result.add (t->startBeat.get().inBeats());

            return result;
        }

        /** The element types of the tree's children with their start beats, such as "TEMPO@0". */
        juce::String children() const
        {
            juce::StringArray types;

            for (const auto& child : tree)
                types.add (child.getType().toString() + "@" + juce::String::formatted ("%g", (double) child.getProperty ("startBeat")));

            return types.joinIntoString (" ");
        }

        const TempoSections& table() const { return sequence->getTempoSections(); }

        static void runMessageLoop() { zephlan::test::runMessageLoopFor (30); }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
        TempoSequence* sequence = nullptr;
        juce::ValueTree tree;
    };
} // namespace

//==============================================================================
TEST_F (TempoSequenceTests, AnEmptyTreeGetsATempoAndAFourFourTimeSignature)
{
    load ("<TEMPOSEQUENCE/>");

    ASSERT_EQ (sequence->getNumTempos(), 1);
    ASSERT_EQ (sequence->getNumTimeSigs(), 1);

    auto& tempo = *sequence->getTempo (0);
    EXPECT_EQ (tempo.startBeat.get(), beat (0.0));
    EXPECT_DOUBLE_EQ (tempo.bpm.get(), 120.0);
    EXPECT_FLOAT_EQ (tempo.curve.get(), 1.0f);

    auto& timeSig = *sequence->getTimeSig (0);
    EXPECT_EQ (timeSig.getSignatureText(), "4/4");
    EXPECT_FALSE (timeSig.triplets.get());
    EXPECT_EQ (children(), "TEMPO@0 TIMESIG@0");

    EXPECT_DOUBLE_EQ (sequence->toTime (beat (8.0)).inSeconds(), 4.0);
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "the missing settings go into no undo history";

    // a tempo added for a missing one takes the tempo the table had until then
    sequence->getTempo (0)->bpm = 90.0;
    sequence->flushPendingUpdates();
    load ("<TEMPOSEQUENCE/>");
    EXPECT_DOUBLE_EQ (sequence->getTempo (0)->bpm.get(), 90.0);
}

TEST_F (TempoSequenceTests, LoadingPutsTheFirstChangesAtZeroAndKeepsTimeSignaturesABeatApart)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="2" bpm="100" curve="1"/>
               <TEMPO startBeat="8" bpm="80" curve="1"/>
               <TEMPO startBeat="4" bpm="90" curve="1"/>
               <TIMESIG startBeat="3" numerator="3" denominator="4"/>
               <TIMESIG startBeat="0" numerator="5" denominator="4"/>
               <TIMESIG startBeat="1.5" numerator="6" denominator="8"/>
             </TEMPOSEQUENCE>)");

    EXPECT_EQ (tempoBeats(), (juce::Array<double> { 0.0, 8.0, 8.0 }));
    EXPECT_EQ (timeSigBeats(), (juce::Array<double> { 0.0, 1.0, 2.0 }));
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // the table is built, and the settings know their times
    EXPECT_DOUBLE_EQ (sequence->getTimeSig (2)->startTime.inSeconds(), 1.2);
    EXPECT_DOUBLE_EQ (table().sections.back().bpm, 90.0);
}

TEST_F (TempoSequenceTests, ChangesRebuildLaterAndTempoQueriesCatchUpFirst)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120" curve="1"/>
               <TIMESIG startBeat="0" numerator="4" denominator="4"/>
               <TIMESIG startBeat="4" numerator="3" denominator="4"/>
             </TEMPOSEQUENCE>)");

    Notices notices;
    sequence->addListener (&notices);
    runMessageLoop();
    notices.changes = 0;

    sequence->getTempo (0)->bpm = 60.0;
    EXPECT_DOUBLE_EQ (table().sections[0].bpm, 120.0) << "nothing is rebuilt on the spot";

    // the time-based time-signature queries read the times of the last rebuild
    EXPECT_EQ (sequence->indexOfTimeSigAt (secs (3.0)), 1);

    // a tempo query completes the pending rebuild first
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (4.0)).inSeconds(), 4.0);
    EXPECT_EQ (sequence->indexOfTimeSigAt (secs (3.0)), 0);

    // without queries the rebuild comes on its own, then the sequence tells its listeners
    edit->getUndoManager().undo();
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([this]
                                                     { return table().sections[0].bpm == 120.0; }));
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return notices.changes > 0; }));
    EXPECT_DOUBLE_EQ (sequence->getTimeSig (1)->startTime.inSeconds(), 2.0);

    // adding, removing and reordering elements rebuild as well
    tree.addChild (TempoSetting::create (beat (2.0), 240.0, 1.0f), 1, nullptr);
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (4.0)).inSeconds(), 1.5);
    const auto hashBefore = table().hash;
    tree.moveChild (1, 0, nullptr);
    sequence->flushPendingUpdates();
    EXPECT_NE (table().hash, hashBefore);
    tree.removeChild (0, nullptr);
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (4.0)).inSeconds(), 2.0);

    sequence->removeListener (&notices);
}

TEST_F (TempoSequenceTests, NothingRebuildsWhileTheEditLoads)
{
    load ("<TEMPOSEQUENCE/>");

    edit->isLoadInProgress = true;
    sequence->getTempo (0)->bpm = 60.0;
    sequence->insertTimeSig (secs (3.0), nullptr);
    runMessageLoop();

    EXPECT_DOUBLE_EQ (sequence->toTime (beat (8.0)).inSeconds(), 4.0);
    EXPECT_EQ (table().sections.size(), 1u);

    sequence->rebuildSections();
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (8.0)).inSeconds(), 8.0);
    edit->isLoadInProgress = false;
}

TEST_F (TempoSequenceTests, QueriesOffTheMessageThreadLeaveThePendingRebuildToIt)
{
    load ("<TEMPOSEQUENCE/>");
    sequence->getTempo (0)->bpm = 60.0;

    double secondsOnOtherThread = 0.0;
    std::thread other ([&]
                       { secondsOnOtherThread = sequence->toTime (beat (8.0)).inSeconds(); });
    other.join();

    EXPECT_DOUBLE_EQ (secondsOnOtherThread, 4.0) << "the current table serves";
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (8.0)).inSeconds(), 8.0);
}

TEST_F (TempoSequenceTests, TempoQueries)
{
    // 120 bpm, 60 bpm from beat 4 (2 s), 90 bpm from beat 8 (6 s)
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120" curve="1"/>
               <TEMPO startBeat="4" bpm="60" curve="1"/>
               <TEMPO startBeat="8" bpm="90" curve="1"/>
               <TIMESIG startBeat="0" numerator="4" denominator="4"/>
             </TEMPOSEQUENCE>)");

    auto tempos = sequence->getTempos();
    EXPECT_EQ (&sequence->getTempoAt (secs (-1.0)), tempos[0]);
    EXPECT_EQ (&sequence->getTempoAt (secs (1.9)), tempos[0]);
    EXPECT_EQ (&sequence->getTempoAt (secs (2.0)), tempos[1]);
    EXPECT_EQ (&sequence->getTempoAt (secs (100.0)), tempos[2]);

    EXPECT_DOUBLE_EQ (sequence->getBpmAt (secs (-1.0)), 120.0);
    EXPECT_DOUBLE_EQ (sequence->getBpmAt (secs (2.0)), 60.0);
    EXPECT_DOUBLE_EQ (sequence->getBpmAt (secs (7.0)), 90.0);

    EXPECT_EQ (sequence->indexOfTempo (tempos[2]), 2);
    EXPECT_EQ (sequence->indexOfTempo (nullptr), -1);
    EXPECT_EQ (sequence->indexOfTempoFrom (secs (2.0)), 1);
    EXPECT_EQ (sequence->indexOfTempoFrom (secs (2.1)), 2);
    EXPECT_EQ (sequence->indexOfTempoFrom (secs (6.1)), 3);
    EXPECT_EQ (sequence->countTemposInRange (timeRange (0.0, 6.0)), 2);
    EXPECT_EQ (sequence->countTemposInRange (timeRange (2.0, 6.1)), 2);

    EXPECT_EQ (sequence->toBeats (timeRange (1.0, 4.0)), BeatRange::between (beat (2.0), beat (6.0)));
    EXPECT_EQ (sequence->toTime (BeatRange::between (beat (2.0), beat (9.0))), timeRange (1.0, 6.0 + 2.0 / 3.0));
    EXPECT_EQ (sequence->toBeats (BarBeatPosition { 1, 2.0 }), beat (6.0));
    EXPECT_EQ (sequence->toBeats (secs (-1.0)), beat (-2.0)) << "earlier times convert at the first tempo";
}

TEST_F (TempoSequenceTests, InsertingTempos)
{
    load ("<TEMPOSEQUENCE/>");
    sequence->getTempo (0)->bpm = 100.0; // a beat is 0.6 s

    // on the nearest whole beat, halves to the even beat, with the tempo there and curve 1
    auto atBeat3 = sequence->insertTempoAt (secs (1.62), nullptr);
    EXPECT_EQ (atBeat3->startBeat.get(), beat (3.0));
    EXPECT_DOUBLE_EQ (atBeat3->bpm.get(), 100.0);
    EXPECT_FLOAT_EQ (atBeat3->curve.get(), 1.0f);

    auto atBeat2 = sequence->insertTempoAt (secs (1.5), nullptr);
    EXPECT_EQ (atBeat2->startBeat.get(), beat (2.0));
    EXPECT_EQ (children(), "TEMPO@0 TEMPO@2 TEMPO@3 TIMESIG@0");

    // on a beat that has a tempo the new one goes after it; values are kept as given
    auto again = sequence->insertTempo (beat (3.0), 1000.0, -0.5f, nullptr);
    EXPECT_EQ (sequence->indexOfTempo (again.get()), 3);
    EXPECT_DOUBLE_EQ (again->bpm.get(), 1000.0);
    EXPECT_EQ (children(), "TEMPO@0 TEMPO@2 TEMPO@3 TEMPO@3 TIMESIG@0");

    // the table limits the stored 1000 bpm to 300
    EXPECT_DOUBLE_EQ (sequence->getBpmAt (secs (100.0)), 300.0);

    edit->getUndoManager().beginNewTransaction();
    sequence->insertTempoAt (secs (10.0), &edit->getUndoManager());
    EXPECT_EQ (sequence->getNumTempos(), 5);
    edit->getUndoManager().undo();
    EXPECT_EQ (sequence->getNumTempos(), 4);
}

TEST_F (TempoSequenceTests, RemovingTemposNeverRemovesTheFirst)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120"/>
               <TEMPO startBeat="4" bpm="60"/>
               <TEMPO startBeat="8" bpm="90"/>
               <TIMESIG startBeat="0"/>
             </TEMPOSEQUENCE>)");

    sequence->removeTempo (0, false);
    sequence->removeTempo (3, false);
    sequence->removeTempo (-1, false);
    EXPECT_EQ (sequence->getNumTempos(), 3);

    sequence->removeTempo (1, false);
    EXPECT_EQ (tempoBeats(), (juce::Array<double> { 0.0, 8.0 }));

    edit->getUndoManager().undo();
    EXPECT_EQ (tempoBeats(), (juce::Array<double> { 0.0, 4.0, 8.0 }));

    sequence->removeTemposBetween (timeRange (-10.0, 100.0), false);
    EXPECT_EQ (tempoBeats(), (juce::Array<double> { 0.0 }));

    sequence->removeTempo (0, false);
    EXPECT_EQ (sequence->getNumTempos(), 1);
}

TEST_F (TempoSequenceTests, MovingTemposStopsAtTheirNeighbours)
{
    const juce::String xml = R"(<TEMPOSEQUENCE>
                                  <TEMPO startBeat="0" bpm="120"/>
                                  <TEMPO startBeat="4" bpm="60"/>
                                  <TEMPO startBeat="8" bpm="90"/>
                                  <TIMESIG startBeat="0"/>
                                </TEMPOSEQUENCE>)";

    struct Case
    {
        int index;
        double delta;
        bool snap;
        double expectedBeat;
    };

    for (auto c : { Case { 1, 10.0, false, 8.0 },
                    Case { 1, -10.0, false, 0.0 },
                    Case { 1, 0.6, true, 5.0 },
                    Case { 1, 0.5, true, 4.0 },
                    Case { 1, 1.3, false, 5.3 },
                    Case { 2, 1.0e12, false, 134217727.0 },
                    Case { 0, 2.0, false, 0.0 },
                    Case { 1, 0.0, true, 4.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.index << " by " << c.delta);
        load (xml);

        sequence->moveTempoStart (c.index, beats (c.delta), c.snap);
        EXPECT_DOUBLE_EQ (sequence->getTempo (c.index)->startBeat.get().inBeats(), c.expectedBeat);
    }

    sequence->moveTempoStart (5, beats (1.0), false); // outside the list: nothing
}

TEST_F (TempoSequenceTests, SettingATempoLimitsItsValuesAndIgnoresNoChange)
{
    load ("<TEMPOSEQUENCE/>");
    auto& tempo = *sequence->getTempo (0);

    struct Case
    {
        double bpm;
        float curve;
        double expectedBpm;
        float expectedCurve;
    };

    for (auto c : { Case { 400.0, 2.0f, 300.0, 1.0f },
                    Case { 10.0, -3.0f, 20.0, -1.0f },
                    Case { 150.0, 0.25f, 150.0, 0.25f } })
    {
        tempo.set (beat (0.0), c.bpm, c.curve, false);
        EXPECT_DOUBLE_EQ (tempo.bpm.get(), c.expectedBpm);
        EXPECT_FLOAT_EQ (tempo.curve.get(), c.expectedCurve);
    }

    runMessageLoop();
    Notices notices;
    tempo.addListener (&notices);
    edit->getUndoManager().clearUndoHistory();

    tempo.set (beat (0.0), 150.0, 0.25f, true);
    runMessageLoop();
    EXPECT_EQ (notices.changes, 0);
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    tempo.set (beat (0.0), 151.0, 0.25f, false);
    runMessageLoop();
    EXPECT_GT (notices.changes, 0);
    EXPECT_TRUE (edit->getUndoManager().canUndo());

    tempo.removeListener (&notices);
}

TEST_F (TempoSequenceTests, DeletingARangeClosesTheGap)
{
    // 120 bpm to beat 8 (4 s), 60 bpm to beat 16 (12 s), then 90; 4/4, then 3/4 from beat 12 (8 s)
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120" curve="1"/>
               <TEMPO startBeat="8" bpm="60" curve="1"/>
               <TEMPO startBeat="16" bpm="90" curve="1"/>
               <TIMESIG startBeat="0" numerator="4" denominator="4"/>
               <TIMESIG startBeat="12" numerator="3" denominator="4"/>
             </TEMPOSEQUENCE>)");

    // 2 s to 6 s are beats 4 to 10: the tempo at beat 8 goes, the rest moves 6 beats earlier
    sequence->deleteRange (timeRange (2.0, 6.0));

    EXPECT_EQ (tempoBeats(), (juce::Array<double> { 0.0, 10.0 }));
    EXPECT_EQ (timeSigBeats(), (juce::Array<double> { 0.0, 6.0 }));
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (10.0)).inSeconds(), 5.0);
}

TEST_F (TempoSequenceTests, RemappingKeepsThePlayPositionAndLoopOnTheirBeats)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120" curve="1"/>
               <TEMPO startBeat="4" bpm="60" curve="1"/>
               <TIMESIG startBeat="0"/>
             </TEMPOSEQUENCE>)");

    auto& transport = edit->getTransport();
    transport.setPosition (secs (4.0));            // beat 6
    transport.setLoopRange (timeRange (1.0, 3.0)); // beats 2 to 5

    // without remapping the positions stay in seconds
    sequence->getTempo (1)->set (beat (4.0), 120.0, 1.0f, false);
    EXPECT_DOUBLE_EQ (transport.getPosition().inSeconds(), 4.0);

    EXPECT_EQ (transport.getLoopRange(), timeRange (1.0, 3.0));

    // with it they keep their beats: now beat 8 and beats 2 to 6, at 30 bpm from beat 4
    sequence->getTempo (1)->set (beat (4.0), 30.0, 1.0f, true);
    EXPECT_DOUBLE_EQ (transport.getPosition().inSeconds(), 2.0 + 4.0 * 2.0);
    EXPECT_EQ (transport.getLoopRange(), timeRange (1.0, 6.0));

    sequence->removeTempo (1, true);
    EXPECT_DOUBLE_EQ (transport.getPosition().inSeconds(), 4.0);
    EXPECT_EQ (transport.getLoopRange(), timeRange (1.0, 3.0));

    // 60 bpm from beat 2 (1 s) puts 4 s at beat 5, which stays there when the tempo goes
    sequence->insertTempo (beat (2.0), 60.0, 1.0f, nullptr);
    sequence->removeTemposBetween (timeRange (0.5, 2.0), true);
    EXPECT_EQ (sequence->getNumTempos(), 1);
    EXPECT_DOUBLE_EQ (transport.getPosition().inSeconds(), 2.5);
}

TEST (TempoRemapSnapshotTests, ClipsKeepTheirBeatsUnlessTheyStayInSeconds)
{
    // 120 bpm before, 60 bpm after
    const auto before = TempoSections::build ({ { 0.0, 120.0, 1.0f } }, {}, {}, true);
    const auto after = TempoSections::build ({ { 0.0, 60.0, 1.0f } }, {}, {}, true);

    // from 2 s to 4 s, content starting 1 s earlier: beats 4 to 8, content from beat 2
    const TempoRemapSnapshot::ClipPlacement clip { secs (2.0), secs (4.0), TimeDuration::fromSeconds (1.0) };
    const auto clipBeats = TempoRemapSnapshot::clipBeatsOf (clip, before);
    EXPECT_DOUBLE_EQ (clipBeats.start, 4.0);
    EXPECT_DOUBLE_EQ (clipBeats.end, 8.0);
    EXPECT_DOUBLE_EQ (clipBeats.contentStart, 2.0);

    // a MIDI clip, or an audio clip following the tempo, keeps its beats
    for (auto [isAudio, autoTempo] : { std::pair { false, false }, std::pair { true, true } })
    {
        auto moved = TempoRemapSnapshot::remapClip (clip, clipBeats, after, 0, isAudio, autoTempo);
        ASSERT_TRUE (moved.has_value());
        EXPECT_EQ (moved->start, secs (4.0));
        EXPECT_EQ (moved->end, secs (8.0));
        EXPECT_EQ (moved->offset, TimeDuration::fromSeconds (2.0));
    }

    // other audio clips keep their length and offset
    auto audio = TempoRemapSnapshot::remapClip (clip, clipBeats, after, 0, true, false);
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->start, secs (4.0));
    EXPECT_EQ (audio->end, secs (6.0));
    EXPECT_EQ (audio->offset, TimeDuration::fromSeconds (1.0));

    // sync 1, or a change of no more than a millisecond, leaves the clip alone
    EXPECT_FALSE (TempoRemapSnapshot::remapClip (clip, clipBeats, after, 1, false, false).has_value());
    EXPECT_FALSE (TempoRemapSnapshot::remapClip (clip, clipBeats, before, 0, false, false).has_value());

    // a start that would fall before 0 is kept at 0
    const TempoRemapSnapshot::ClipPlacement early { secs (-1.0), secs (1.0), {} };
    auto clamped = TempoRemapSnapshot::remapClip (early, TempoRemapSnapshot::clipBeatsOf (early, before), after, 0, true, false);
    ASSERT_TRUE (clamped.has_value());
    EXPECT_EQ (clamped->start, secs (0.0));
    EXPECT_EQ (clamped->end, secs (2.0));
}

//==============================================================================
TEST_F (TempoSequenceTests, TimeSignatureQueries)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120"/>
               <TIMESIG startBeat="0" numerator="4" denominator="4"/>
               <TIMESIG startBeat="8" numerator="6" denominator="8" triplets="1"/>
             </TEMPOSEQUENCE>)");

    auto timeSigs = sequence->getTimeSigs();
    EXPECT_EQ (&sequence->getTimeSigAt (secs (-1.0)), timeSigs[0]);
    EXPECT_EQ (&sequence->getTimeSigAt (secs (4.0)), timeSigs[1]);
    EXPECT_EQ (sequence->getTimeSigAtBeat (beat (7.9)), timeSigs[0]);
    EXPECT_EQ (sequence->getTimeSigAtBeat (beat (8.0)), timeSigs[1]);
    EXPECT_EQ (sequence->indexOfTimeSigAt (secs (-1.0)), 0);
    EXPECT_EQ (sequence->indexOfTimeSigAt (secs (5.0)), 1);
    EXPECT_EQ (sequence->indexOfTimeSig (timeSigs[1]), 1);
    EXPECT_EQ (sequence->indexOfTimeSig (nullptr), -1);
    EXPECT_FALSE (sequence->isTripletsAtTime (secs (3.9)));
    EXPECT_TRUE (sequence->isTripletsAtTime (secs (4.0)));
    EXPECT_EQ (&sequence->getTempo (0)->getTimeSigHere(), timeSigs[0]);

    // item positions: up to the next one; the last lasts a second
    EXPECT_EQ (timeSigs[0]->getPosition().time, timeRange (0.0, 4.0));
    EXPECT_EQ (timeSigs[1]->getPosition().time, timeRange (4.0, 5.0));
    EXPECT_EQ (timeSigs[1]->getName(), "6/8");
    EXPECT_EQ (timeSigs[1]->getTrack(), (Track*) edit->getTempoTrack());

    EXPECT_EQ (sequence->getSelectableDescription(), "Tempo Curve");
    EXPECT_EQ (sequence->getTempo (0)->getSelectableDescription(), "Tempo");
    EXPECT_EQ (timeSigs[0]->getSelectableDescription(), "Time Signature");

    TempoSequence unbound (*edit);
    EXPECT_EQ (unbound.getTimeSigAtBeat (beat (0.0)), nullptr);
}

TEST_F (TempoSequenceTests, SignatureTexts)
{
    load ("<TEMPOSEQUENCE/>");
    auto& timeSig = *sequence->getTimeSig (0);

    struct Case
    {
        const char* text;
        const char* expected;
    };

    auto& um = edit->getUndoManager();

    for (auto c : { Case { "6 / 8", "6/8" },
                    Case { "7", "6/8" },
                    Case { "5/4/8", "5/8" },
                    Case { " 3/ 2x", "3/2" },
                    Case { "x/y", "0/0" } })
    {
        um.beginNewTransaction();
        timeSig.setSignatureText (c.text);
        EXPECT_EQ (timeSig.getSignatureText(), c.expected) << c.text;
    }

    // the stored 0/0 stays, the table takes 1/1
    EXPECT_EQ (tree.getChild (1).getProperty ("numerator").toString(), "0");
    sequence->flushPendingUpdates();
    EXPECT_EQ (table().sections[0].numerator, 1);
    EXPECT_EQ (table().sections[0].denominator, 1);
    EXPECT_DOUBLE_EQ (sequence->toTime (beat (1.0)).inSeconds(), 2.0);

    edit->getUndoManager().undo();
    EXPECT_EQ (timeSig.getSignatureText(), "3/2") << "the text is set undoably";
}

TEST_F (TempoSequenceTests, InsertingTimeSignaturesCopiesTheOneInEffect)
{
    load (R"(<TEMPOSEQUENCE>
               <TEMPO startBeat="0" bpm="120"/>
               <TIMESIG startBeat="0" numerator="7" denominator="8" triplets="1" colour="red"/>
             </TEMPOSEQUENCE>)");

    // at 120 bpm in 7/8 a beat lasts 0.25 s: 2.4 s is beat 9.6, inserted at beat 10
    auto inserted = sequence->insertTimeSig (secs (2.4), &edit->getUndoManager());
    ASSERT_NE (inserted, nullptr);
    EXPECT_EQ (inserted->startBeat.get(), beat (10.0));
    EXPECT_EQ (inserted->getSignatureText(), "7/8");
    EXPECT_TRUE (inserted->triplets.get());
    EXPECT_EQ (inserted->state.getProperty ("colour").toString(), "red");
    EXPECT_EQ (children(), "TEMPO@0 TIMESIG@0 TIMESIG@10");

    // a time whose nearest beat holds one gives that one
    EXPECT_EQ (sequence->insertTimeSig (secs (2.45), nullptr), inserted);
    EXPECT_EQ (sequence->getNumTimeSigs(), 2);

    edit->getUndoManager().beginNewTransaction();
    sequence->removeTimeSigsBetween (timeRange (0.0, 100.0));
    EXPECT_EQ (timeSigBeats(), (juce::Array<double> { 0.0 }));

    edit->getUndoManager().undo();
    EXPECT_EQ (timeSigBeats(), (juce::Array<double> { 0.0, 10.0 }));
}

TEST_F (TempoSequenceTests, MovingTimeSignaturesKeepsThemABeatFromTheirNeighbours)
{
    struct Case
    {
        double previous, moved, next;
        double delta;
        bool snap;
        double expectedBeat;
    };

    for (auto c : { Case { 0.0, 4.0, 8.0, -10.0, false, 1.0 },
                    Case { 0.0, 4.0, 8.0, 10.0, false, 7.0 },
                    Case { 0.0, 4.0, 8.0, 1.5, true, 6.0 },
                    Case { 0.0, 4.0, 8.0, 0.25, false, 4.25 },
                    Case { 0.0, 1.0, 1.0, 5.0, false, 1.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.moved << " by " << c.delta);
        load ("<TEMPOSEQUENCE><TEMPO/><TIMESIG/><TIMESIG/><TIMESIG/></TEMPOSEQUENCE>");

        // set after loading, which would space them out
        sequence->getTimeSig (1)->startBeat = beat (c.moved);
        sequence->getTimeSig (2)->startBeat = beat (c.next);

        sequence->moveTimeSigStart (1, beats (c.delta), c.snap);
        EXPECT_DOUBLE_EQ (sequence->getTimeSig (1)->startBeat.get().inBeats(), c.expectedBeat);
    }

    load ("<TEMPOSEQUENCE><TEMPO/><TIMESIG/><TIMESIG startBeat=\"4\"/></TEMPOSEQUENCE>");
    sequence->moveTimeSigStart (1, beats (1.0e12), false);
    EXPECT_DOUBLE_EQ (sequence->getTimeSig (1)->startBeat.get().inBeats(), 134217726.0);
    sequence->moveTimeSigStart (0, beats (2.0), false);
    EXPECT_DOUBLE_EQ (sequence->getTimeSig (0)->startBeat.get().inBeats(), 0.0);
}

//==============================================================================
TEST_F (TempoSequenceTests, AReaderUnderTheAudioCallbackLockNeverSeesATableHalfReplaced)
{
    // two maps to swap between: a steady tempo, and a ramp of many sections
    const auto steadyTree = juce::ValueTree::fromXml (R"(<TEMPOSEQUENCE><TEMPO bpm="120" curve="1"/><TIMESIG/></TEMPOSEQUENCE>)");
    const auto rampTree = juce::ValueTree::fromXml (R"(<TEMPOSEQUENCE><TEMPO bpm="60"/><TEMPO startBeat="32" bpm="200"/>
                                                         <TIMESIG/><TIMESIG startBeat="12" numerator="7" denominator="8"/></TEMPOSEQUENCE>)");
    sequence->setState (steadyTree);
    const auto steady = table();
    sequence->setState (rampTree);
    const auto ramp = table();
    ASSERT_GT (ramp.sections.size(), 100u);

    auto matches = [] (const TempoSections& t, const TempoSections& expected)
    {
        return t.hash == expected.hash && t.sections.size() == expected.sections.size() && t.beatsToTime (40.0) == expected.beatsToTime (40.0) && t.sections.back().startTime == expected.sections.back().startTime;
    };

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, torn { 0 };
    auto& lock = engine->getDeviceManager().getAudioCallbackLock();
    auto& shared = table();

    std::thread reader ([&]
                        {
                            TempoSections::Cursor cursor (shared);

                            while (! stop)
                            {
                                const juce::ScopedLock sl (lock);

                                if (! matches (shared, steady) && ! matches (shared, ramp))
                                    ++torn;

                                // a cursor kept across swaps
                                cursor.seek (1000.0);
                                cursor.advance (-30.0);
                                ++reads;
                            } });

    for (int i = 0; i < 20000 && (i < 300 || reads < 300); ++i)
        sequence->setState (i % 2 == 0 ? steadyTree : rampTree);

    stop = true;
    reader.join();

    EXPECT_GE (reads.load(), 300);
    EXPECT_EQ (torn.load(), 0);
}
