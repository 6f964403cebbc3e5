#include "../../project/ProjectFiles.h"
#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_CompManager.h>
#include <ostrel_engine/model/clips/ostrel_CompManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <zephlan_test_support/MessageLoop.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** An engine whose settings list one empty project (number 0x61), and an edit in it. */
    class CompManagerTests : public EngineFixture
    {
    protected:
        static constexpr int projectNumber = 0x61;

        void SetUp() override
        {
            EngineFixture::SetUp();
            const auto projectFile = temp.file ("project/project.ostrel");
            writeProjectFile (projectFile, projectNumber, {});

            {
                TestPropertyStorage storage (temp.file ("prefs"));
                storage.setXmlProperty (SettingID::projectList, *projectListFor ({ projectFile }));
            }

            engine = makeEngine();
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            zephlan::test::runMessageLoopFor (20);
            EngineFixture::TearDown();
        }

        /** Loads the edit from the XML of its root element; its clips carry ids 5001 upwards. */
        void loadEdit (const juce::String& xml)
        {
            auto state = juce::ValueTree::fromXml (xml);
            ASSERT_TRUE (state.isValid()) << xml;
            edit = std::make_unique<Edit> (Edit::Options { .engine = *engine, .state = state,
                                                           .projectItemID = ProjectItemID (projectNumber, 0x1000) });
        }

        template <typename ClipType>
        ClipType& clip (juce::uint64 id)
        {
            auto* c = dynamic_cast<ClipType*> (findClipForID (*edit, EditItemID::fromRawID (id)));
            EXPECT_NE (c, nullptr) << id;
            return *c;
        }

        /** A project item for a mono 44.1 kHz WAV file of the given length. */
        ProjectItemID makeTake (const juce::String& name, double seconds)
        {
            auto file = temp.file ("media/" + name + ".wav");
            file.getParentDirectory().createDirectory();
            zephlan::test::writeSineWavFile (file, 1, juce::roundToInt (seconds * 44100.0), 44100.0);
            auto item = engine->getProjectManager().getProject (projectNumber)
                            ->createNewItem (file, "wave", name, {}, ProjectItem::Category::recorded, false);
            EXPECT_NE (item, nullptr);
            return item->getID();
        }

        static juce::ValueTree makeComp (const juce::String& source, std::initializer_list<std::pair<int, double>> sections)
        {
            juce::ValueTree comp ("TAKE");
            comp.setProperty ("isComp", true, nullptr).setProperty ("source", source, nullptr);

            for (auto [take, end] : sections)
                comp.appendChild (juce::ValueTree ("COMPSECTION", { { "takeIndex", take }, { "endTime", end } }), nullptr);

            return comp;
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };

    const char* midiTakesEdit = "<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='8'>"
                                "<TAKES><SEQUENCE><NOTE p='1' b='0' l='3'/></SEQUENCE>"
                                "<SEQUENCE><NOTE p='2' b='1' l='4'/></SEQUENCE></TAKES></MIDICLIP></TRACK></EDIT>";
} // namespace

TEST_F (CompManagerTests, MidiTakesTreeChildrenRefreshTheLongestTake)
{
    loadEdit (midiTakesEdit);
    auto& midi = clip<MidiClip> (5001);
    auto& manager = midi.getCompManager();

    // The manager mirrors the take lists in "COMPS", and registers itself once.
    auto comps = midi.state.getChildWithName ("COMPS");
    ASSERT_EQ (comps.getNumChildren(), 2);
    EXPECT_FALSE ((bool) comps.getChild (0).getProperty ("isComp"));
    EXPECT_EQ (manager.takesTree, comps);
    EXPECT_EQ (&midi.getCompManager(), &manager);
    EXPECT_EQ (engine->getCompManagerRegistry().compManagers.size(), 1);
    EXPECT_EQ (midi.getNumTakes (false), 2);
    EXPECT_DOUBLE_EQ (manager.getMaxCompLength(), 5.0);
    EXPECT_DOUBLE_EQ (manager.getTimeRatio(), 1.0);

    // Children added elsewhere (a note in a take, a section inside a "TAKE") change nothing,
    // nor does a new take list until "COMPS" gains its entry.
    auto takes = midi.state.getChildWithName ("TAKES");
    takes.getChild (1).appendChild (juce::ValueTree ("NOTE", { { "p", 3 }, { "b", 6 }, { "l", 1 } }), nullptr);
    comps.getChild (0).appendChild (juce::ValueTree ("COMPSECTION", { { "takeIndex", 0 }, { "endTime", 1.0 } }), nullptr);
    juce::ValueTree longTake ("SEQUENCE");
    longTake.appendChild (juce::ValueTree ("NOTE", { { "p", 4 }, { "b", 0 }, { "l", 8 } }), nullptr);
    takes.appendChild (longTake, nullptr);
    EXPECT_DOUBLE_EQ (manager.getMaxCompLength(), 5.0);

    comps.appendChild (juce::ValueTree ("TAKE"), nullptr);
    EXPECT_DOUBLE_EQ (manager.getMaxCompLength(), 8.0) << "every take measured again";

    comps.removeChild (2, nullptr);
    EXPECT_DOUBLE_EQ (manager.getMaxCompLength(), 7.0) << "the note added to take 1 now counts";

    // A comp is not a recorded take.
    comps.appendChild (makeComp ({}, { { 0, 2.0 } }), nullptr);
    EXPECT_EQ (manager.getNumTakes(), 2);
    EXPECT_DOUBLE_EQ (manager.getMaxCompLength(), 7.0);

    midi.getCompManager(); // still the same, registered once
    EXPECT_EQ (engine->getCompManagerRegistry().compManagers.size(), 1);
}

TEST_F (CompManagerTests, MidiLengthSpeedAndBaseHash)
{
    loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='8'>"
              "<TAKES><SEQUENCE><NOTE p='1' b='0' l='3'/></SEQUENCE><SEQUENCE/></TAKES></MIDICLIP>"
              "<MIDICLIP id='5002' start='8' length='8' loopStartBeats='1.5' loopLengthBeats='4.25'/></TRACK></EDIT>");
    auto& plain = clip<MidiClip> (5001).getCompManager();
    auto& looped = clip<MidiClip> (5002).getCompManager();

    EXPECT_DOUBLE_EQ (plain.getLoopLength(), 3.0) << "the last beat of take 0";
    EXPECT_DOUBLE_EQ (plain.getTakeLength (1), 0.0);
    EXPECT_DOUBLE_EQ (plain.getTakeLength (7), 0.0) << "no such take";
    EXPECT_DOUBLE_EQ (looped.getLoopLength(), 4.25) << "the loop length while looping";
    EXPECT_DOUBLE_EQ (looped.getTakeLength (3), 4.25);

    for (auto* m : { &plain, &looped })
    {
        EXPECT_DOUBLE_EQ (m->getSourceTempo(), 1.0);
        EXPECT_DOUBLE_EQ (m->getOffset(), 0.0);
        EXPECT_FALSE (m->getAutoTempo());
    }

    EXPECT_EQ (plain.getBaseTakeHash (1), 1);
    EXPECT_EQ (looped.getBaseTakeHash (2), 2 ^ 650 ^ 396); // 4.25 * 153 = 650.25, 1.5 * 264 = 396
    EXPECT_EQ (plain.getTakeHash (0), plain.getBaseTakeHash (0)) << "a recorded take hashes to its base";
    EXPECT_EQ (plain.getTakeHash (2), -1);
}

TEST_F (CompManagerTests, WaveTakeHashes)
{
    loadEdit ("<EDIT><TRACK name='a'><AUDIOCLIP id='5001' start='0' length='8' source='61/1f'><TAKES>"
              "<TAKE source='61/1f'/><TAKE source='61/ffffffff'/>"
              "<TAKE isComp='1' source='61/5'><COMPSECTION takeIndex='0' endTime='2.0'/>"
              "<COMPSECTION takeIndex='1' endTime='6.0'/></TAKE><TAKE/></TAKES></AUDIOCLIP></TRACK></EDIT>");
    auto& wave = clip<WaveAudioClip> (5001);
    auto& manager = wave.getCompManager();

    // The take without "source" has no entry in the take list.
    const std::pair<int, juce::int64> bases[] = { { 0, 0x1f }, { 1, -1 }, { 2, 5 }, { 3, 0 }, { -1, 0 } };

    for (auto [index, expected] : bases)
        EXPECT_EQ (manager.getBaseTakeHash (index), expected) << index;

    EXPECT_EQ (wave.getCurrentTake(), 0);
    EXPECT_EQ (manager.getNumTakes(), 2);
    EXPECT_EQ (manager.getTakeHash (0), 0x1f);
    EXPECT_EQ (manager.getTakeHash (4), -1);
    EXPECT_EQ (manager.getTakeHash (-1), -1);

    // Sections are hashed from the last to the first.
    auto comp = manager.takesTree.getChild (2);
    EXPECT_EQ (manager.getTakeHash (2), 5 ^ 6000 ^ 1 ^ -4000);
    comp.getChild (0).setProperty ("endTime", 2.5, nullptr);
    EXPECT_EQ (manager.getTakeHash (2), 5 ^ 6000 ^ 1 ^ -3500);
}

TEST_F (CompManagerTests, WaveTakesTreeChildrenRefreshTheLongestTake)
{
    const auto one = makeTake ("one", 1.0), two = makeTake ("two", 2.0), three = makeTake ("three", 3.0);
    loadEdit ("<EDIT><TRACK name='a'><AUDIOCLIP id='5001' start='0' length='8' source='" + one.toString() + "'><TAKES>"
              "<TAKE source='" + one.toString() + "'/><TAKE source='" + two.toString() + "'/>"
              "</TAKES></AUDIOCLIP></TRACK></EDIT>");
    auto& wave = clip<WaveAudioClip> (5001);
    auto& manager = wave.getCompManager();
    auto takes = manager.takesTree;
    ASSERT_EQ (takes, wave.state.getChildWithName ("TAKES"));
    EXPECT_NEAR (manager.getMaxCompLength(), 2.0, 1e-9);

    // A take pointed at a longer file is measured only when the takes tree gains or loses a
    // child; children added inside a take or elsewhere in the clip don't count.
    takes.getChild (0).setProperty ("source", three.toString(), nullptr);
    takes.getChild (1).appendChild (juce::ValueTree ("COMPSECTION"), nullptr);
    wave.state.appendChild (juce::ValueTree ("SOMETHING"), nullptr);
    EXPECT_NEAR (manager.getMaxCompLength(), 2.0, 1e-9);

    takes.appendChild (makeComp (ProjectItemID (projectNumber, 9).toString(), { { 0, 4.0 } }), nullptr);
    EXPECT_NEAR (manager.getMaxCompLength(), 3.0, 1e-9);

    takes.removeChild (0, nullptr);
    EXPECT_NEAR (manager.getMaxCompLength(), 2.0, 1e-9);

    // The clip's speed sets the time ratio; the comp's sections follow it.
    wave.setSpeedRatio (0.5);
    EXPECT_DOUBLE_EQ (manager.getTimeRatio(), 2.0);
    EXPECT_DOUBLE_EQ ((double) takes.getChild (1).getChild (0).getProperty ("endTime"), 8.0);

    // The render works from a copy of the current take; only a wave manager makes one.
    wave.state.setProperty ("source", ProjectItemID (projectNumber, 9).toString(), nullptr);
    auto context = manager.createRenderContext();
    EXPECT_EQ (context->takeIndex, 1);
    EXPECT_TRUE (context->comp.isEquivalentTo (takes.getChild (1)));
    EXPECT_NE (context->comp, takes.getChild (1));
    EXPECT_EQ (context->takes.size(), 2);
    EXPECT_DOUBLE_EQ (context->timeRatio, 2.0);
    EXPECT_NEAR (context->length, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ (context->crossfadeLength, 0.02);
}

TEST_F (CompManagerTests, TheRegistryHandsOutOneManagerPerClipState)
{
    loadEdit (midiTakesEdit);
    auto& midi = clip<MidiClip> (5001);
    auto& registry = engine->getCompManagerRegistry();

    CompManager::Ptr first = getOrCreateCompManager (registry, midi);
    ASSERT_NE (dynamic_cast<MidiCompManager*> (first.get()), nullptr);
    EXPECT_EQ (getOrCreateCompManager (registry, midi), first);
    EXPECT_EQ (registry.compManagers.size(), 1);

    first = nullptr;
    EXPECT_TRUE (registry.compManagers.isEmpty()) << "a deleted manager leaves the registry";
}
