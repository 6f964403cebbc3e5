#include "TrackTestSupport.h"

#include <limits>
#include <ostrel_engine/model/tracks/ostrel_TrackCompManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    using TrackComp = TrackCompManager::TrackComp;
    using CompSection = TrackCompManager::CompSection;

    TimeRange range (double start, double end)
    {
        return TimeRange::between (TimePosition::fromSeconds (start), TimePosition::fromSeconds (end));
    }

    constexpr double largest = std::numeric_limits<double>::max();

    class TrackCompTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
            a = track (*edit, "a");
            b = track (*edit, "b");
            manager().addGroup ("Takes");
            comp = manager().getTrackComp (0);
            edit->getUndoManager().clearUndoHistory();
        }

        void TearDown() override
        {
            edit.reset();
            TracksFixture::TearDown();
        }

        TrackCompManager& manager() { return edit->getTrackCompManager(); }

        /** Adds sections for the tracks (null for a gap) ending at the given ends. */
        void addSections (std::initializer_list<std::pair<Track*, double>> sections)
        {
            for (auto [t, end] : sections)
                comp->addSection (Track::Ptr (t), end);
        }

        /** The table as "track:start-end" entries, the track as a, b or - for a gap. */
        juce::String table()
        {
            juce::StringArray entries;

            for (auto& s : comp->getSectionsForTrack (nullptr))
            {
                const auto* name = s.section->track == a->itemID ? "a" : (s.section->track == b->itemID ? "b" : "-");
                entries.add (juce::String (name) + ":" + number (s.start) + "-" + number (s.end));
            }

            return entries.joinIntoString (" ");
        }

        /** Up to three decimals, without trailing zeros. */
        static juce::String number (double v)
        {
            auto text = juce::String (v, 3);

            while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
                text = text.dropLastCharacters (1);

            return text;
        }

        /** a, b, or null for anything else. */
        Track* trackNamed (const juce::String& name) const { return name == "a" ? a : (name == "b" ? b : nullptr); }

        CompSection* section (int index) { return comp->getSections()[index]; }

        std::unique_ptr<Edit> edit;
        Track* a = nullptr;
        Track* b = nullptr;
        TrackComp* comp = nullptr;
    };
} // namespace

TEST_F (TrackCompTests, GroupsAreNamedByNameOrIndex)
{
    auto& m = manager();
    EXPECT_EQ (m.getCompName (-1), "<None>");
    EXPECT_EQ (m.getCompName (0), "Takes");
    EXPECT_EQ (m.getCompName (5), "Comp Group 5");

    EXPECT_EQ (m.addGroup ({}), 1);
    EXPECT_EQ (m.addGroup ("Third"), 2);
    EXPECT_EQ (m.getCompNames(), (juce::StringArray { "Takes", "Comp Group 1", "Third" }));
    EXPECT_EQ (m.getCompName (1), "Comp Group 1");
    EXPECT_EQ (m.state.getChild (2)["name"].toString(), "Third");

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    m.setCompName (1, "Vocals");
    m.setCompName (7, "Nobody");
    EXPECT_EQ (m.getCompName (1), "Vocals");
    um.undo();
    EXPECT_EQ (m.getCompName (1), "Comp Group 1");

    auto* group = m.getTrackComp (2);
    EXPECT_EQ (group->getSelectableDescription(), "Track Comp Group");
    EXPECT_EQ (group->includedColour.get(), juce::Colour (0xff008000));
    EXPECT_EQ (group->excludedColour.get(), juce::Colour (0xffff0000));
    EXPECT_EQ (group->timeFormat.get(), TrackComp::TimeFormat::seconds);
}

TEST_F (TrackCompTests, SectionsAreSortedByEndAndSplit)
{
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    addSections ({ { b, 10.0 }, { a, 4.0 } });
    EXPECT_EQ (table(), "a:0-4 b:4-10");
    EXPECT_EQ (section (1)->track, b->itemID);
    EXPECT_EQ (section (1)->end, 10.0);

    um.beginNewTransaction();
    auto* split = comp->splitSectionAtTime (7.0);
    ASSERT_NE (split, nullptr);
    EXPECT_EQ (split, section (1));
    EXPECT_EQ (table(), "a:0-4 b:4-7 b:7-10");

    EXPECT_EQ (comp->splitSectionAtTime (12.0)->track, EditItemID()) << "outside every section: a gap";
    EXPECT_EQ (table(), "a:0-4 b:4-7 b:7-10 -:10-12");

    um.undo();
    EXPECT_EQ (table(), "a:0-4 b:4-10");

    // The cached values follow the element.
    section (0)->state.setProperty ("end", 3.0, nullptr);
    EXPECT_EQ (section (0)->end, 3.0);
    TrackComp::setSectionTrack (section (0)->state, b->itemID, nullptr);
    EXPECT_EQ (section (0)->track, b->itemID);

    auto forB = comp->getSectionsForTrack (b);
    ASSERT_EQ (forB.size(), 2);
    EXPECT_EQ (forB[1].start, 3.0);
}

TEST_F (TrackCompTests, RemovingLeavesGapsWhereHeardSectionsFollow)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, double>> sections;
        int toRemove;
        const char* expected;
    };

    for (auto& c : { Case { "middle before a heard section", { { "a", 2 }, { "b", 5 }, { "a", 9 } }, 1, "a:0-2 -:2-5 a:5-9" },
                     Case { "before a gap", { { "a", 2 }, { "b", 5 }, { "-", 9 } }, 1, "a:0-2 -:2-9" },
                     Case { "last after a gap", { { "a", 2 }, { "-", 5 }, { "b", 9 } }, 2, "a:0-2" },
                     Case { "last after a heard section", { { "a", 2 }, { "b", 5 } }, 1, "a:0-2" },
                     Case { "the only section", { { "a", 2 } }, 0, "a:0-2" } })
    {
        comp->state.removeAllChildren (nullptr);

        for (auto [t, end] : c.sections)
            comp->addSection (trackNamed (t), end);

        comp->removeSection (section (c.toRemove));
        EXPECT_EQ (table(), c.expected) << c.name;
    }
}

TEST_F (TrackCompTests, MovingSectionsAndTheirEnds)
{
    addSections ({ { a, 4.0 }, { b, 10.0 } });

    EXPECT_EQ (comp->moveSection (section (0), -1.0), section (0));
    EXPECT_EQ (table(), "a:0-4 b:4-10") << "the first section can't move earlier";
    comp->moveSection (section (1), 0.0);
    EXPECT_EQ (table(), "a:0-4 b:4-10");

    auto* first = section (0);
    comp->moveSection (first, 2.0);
    EXPECT_EQ (table(), "-:0-2 a:2-6 b:6-10") << "a gap opens before it";
    EXPECT_EQ (section (1), first);

    // Moved to before 0 it starts at 0 with its length, covering what lay there.
    comp->state.removeAllChildren (nullptr);
    addSections ({ { a, 4.0 }, { b, 10.0 } });
    comp->moveSection (section (1), -6.0);
    EXPECT_EQ (table(), "b:0-6");

    // Moving a middle section later covers the sections it reaches.
    comp->state.removeAllChildren (nullptr);
    addSections ({ { a, 2.0 }, { b, 4.0 }, { a, 5.0 }, { b, 10.0 } });
    comp->moveSection (section (1), 1.5);
    EXPECT_EQ (table(), "a:0-3.5 b:3.5-5.5 b:5.5-10");

    // Ends.
    comp->state.removeAllChildren (nullptr);
    addSections ({ { a, 2.0 }, { b, 4.0 }, { a, 5.0 }, { b, 10.0 } });
    comp->moveSectionEndTime (section (1), 6.0);
    EXPECT_EQ (table(), "a:0-2 b:2-6 b:6-10") << "sections reached are removed";
    comp->moveSectionEndTime (section (1), 3.0);
    EXPECT_EQ (table(), "a:0-2 b:2-3 b:3-10");
    comp->moveSectionEndTime (section (1), 2.0);
    EXPECT_EQ (table(), "a:0-2 b:2-2.01 b:2.01-10") << "never shorter than 0.01";
}

TEST_F (TrackCompTests, RemovingWithinARangeStopsAtTheFirstSectionStartingBeforeIt)
{
    addSections ({ { a, 2.0 }, { b, 4.0 }, { a, 6.0 }, { b, 8.0 }, { a, 10.0 } });
    auto* keep = section (2);

    EXPECT_EQ (comp->removeSectionsWithinRange ({ 2.0, 9.0 }, keep), 2);
    EXPECT_EQ (table(), "a:0-2 a:2-6 a:6-10");
    EXPECT_EQ (comp->removeSectionsWithinRange ({ 0.0, 1.0 }, nullptr), 0);
}

TEST_F (TrackCompTests, HeardRangesMeetInTheMiddleAndMuteTimesFillTheRest)
{
    addSections ({ { a, 1.0 }, { a, 2.0 }, { b, 3.0 }, { a, 5.0 } });

    auto heard = comp->getTimeRanges (a, 0.02);
    ASSERT_EQ (heard.size(), 3);
    EXPECT_DOUBLE_EQ (heard[0].getStart().inSeconds(), -0.01);
    EXPECT_DOUBLE_EQ (heard[0].getEnd().inSeconds(), 1.0) << "neighbours meet at the boundary";
    EXPECT_DOUBLE_EQ (heard[1].getStart().inSeconds(), 1.0);
    EXPECT_DOUBLE_EQ (heard[1].getEnd().inSeconds(), 2.01);
    EXPECT_DOUBLE_EQ (heard[2].getStart().inSeconds(), 2.99);
    EXPECT_DOUBLE_EQ (heard[2].getEnd().inSeconds(), 5.01);

    auto muted = TrackComp::getMuteTimes (heard);
    ASSERT_EQ (muted.size(), 4);
    EXPECT_DOUBLE_EQ (muted[0].getStart().inSeconds(), -0.01);
    EXPECT_DOUBLE_EQ (muted[2].getStart().inSeconds(), 2.01);
    EXPECT_DOUBLE_EQ (muted[2].getEnd().inSeconds(), 2.99);
    EXPECT_EQ (muted[3].getEnd().inSeconds(), largest);

    EXPECT_EQ (TrackComp::getMuteTimes ({}), (juce::Array<TimeRange> { range (0.0, largest) }));
    EXPECT_EQ (TrackComp::getMuteTimes ({ range (1, 2), range (3, 4) }),
               (juce::Array<TimeRange> { range (0, 1), range (2, 3), range (4, largest) }));
}

TEST_F (TrackCompTests, TheWholeSpanUsesTheCrossfadeSetting)
{
    EXPECT_EQ (comp->getTimeRange(), TimeRange()) << "no sections";

    addSections ({ { nullptr, 1.0 }, { a, 3.0 }, { b, 4.0 }, { nullptr, 6.0 } });
    auto span = comp->getTimeRange();
    EXPECT_DOUBLE_EQ (span.getStart().inSeconds(), 0.99) << "20 ms by default";
    EXPECT_DOUBLE_EQ (span.getEnd().inSeconds(), 4.01);

    engine->getPropertyStorage().setProperty (SettingID::compCrossfadeMs, 100);
    EXPECT_DOUBLE_EQ (comp->getTimeRange().getStart().inSeconds(), 0.95);
}

TEST_F (TrackCompTests, EndsInBeatsFollowTheTempo)
{
    addSections ({ { a, 2.0 }, { b, 3.0 } });

    comp->timeFormat = TrackComp::TimeFormat::beats;
    comp->convertSectionEnds (TrackComp::TimeFormat::seconds, TrackComp::TimeFormat::beats);
    EXPECT_EQ (table(), "a:0-4 b:4-6") << "120 beats per minute";
    EXPECT_EQ (comp->state.getProperty ("timecodeFormat").toString(), "1");

    auto heard = comp->getTimeRanges (b, 0.0);
    ASSERT_EQ (heard.size(), 1);
    EXPECT_EQ (heard[0], range (2.0, 3.0)) << "heard ranges are in seconds";

    comp->convertSectionEnds (TrackComp::TimeFormat::beats, TrackComp::TimeFormat::beats);
    EXPECT_EQ (table(), "a:0-4 b:4-6");
    comp->convertSectionEnds (TrackComp::TimeFormat::beats, TrackComp::TimeFormat::seconds);
    EXPECT_EQ (table(), "a:0-2 b:2-3");
}
