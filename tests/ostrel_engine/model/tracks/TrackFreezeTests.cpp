#include "../export/RenderTestSupport.h"
#include "TrackTestSupport.h"

#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_FreezePointPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    const juce::String refusal = "Tracks which output to another track can't themselves be frozen; instead, you should freeze the track they input into.";

    class TrackFreezeTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();

            auto behaviour = std::make_unique<TaskRunningUIBehaviour>();
            ui = behaviour.get();
            engine = std::make_unique<Engine> (std::make_unique<IsolatedPropertyStorage> (temp.file ("prefs"), temp.file ("cache")),
                                               std::move (behaviour),
                                               std::make_unique<TestEngineBehaviour>());

            auto& plugins = engine->getPluginManager();
            plugins.addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
            plugins.addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TailPlugin>>());
        }

        void TearDown() override
        {
            edit.reset();
            zephlan::test::runMessageLoopFor (20);
            TracksFixture::TearDown();
        }

        void open (const juce::String& xml) { edit = loadEdit (xml); }

        AudioTrack& audio (const juce::String& name) const { return *dynamic_cast<AudioTrack*> (track (*edit, name)); }

        void setFreezePointSetting (int value) { engine->getPropertyStorage().setProperty (SettingID::freezePoint, value); }

        /** The plugin list as text: a freeze point is "F", a volume plugin "V", a test plugin its
            name; a plugin marked frozen gets a "*". */
        static juce::String describePlugins (const Track& t)
        {
            juce::StringArray parts;

            for (auto* p : t.getAllPlugins())
            {
                auto text = p->getPluginType() == "freezePoint" ? juce::String ("F")
                            : p->getPluginType() == "volume"    ? juce::String ("V")
                                                                : p->getName();
                parts.add (text + (p->isFrozen() ? "*" : ""));
            }

            return parts.joinIntoString (" ");
        }

        static FreezePointPlugin* freezePointOf (const Track& t)
        {
            for (auto* p : t.getAllPlugins())
                if (auto* f = dynamic_cast<FreezePointPlugin*> (p))
                    return f;

            return nullptr;
        }

        std::unique_ptr<Edit> edit;
        TaskRunningUIBehaviour* ui = nullptr;
    };
} // namespace

//==============================================================================
TEST_F (TrackFreezeTests, TracksThatFeedOthersAndTracksInSubmixesCantBeFrozen)
{
    open ("<EDIT>"
          "<TRACK name='src'><OUTPUTDEVICES><DEVICE name='track 2'/></OUTPUTDEVICES></TRACK>"
          "<TRACK name='dest'/>"
          "<FOLDERTRACK name='sub'><PLUGIN type='volume'/><TRACK name='inner'/></FOLDERTRACK>"
          "</EDIT>");
    RenderSpy spy;
    auto& src = audio ("src");
    auto& dest = audio ("dest");
    auto& inner = audio ("inner");
    ASSERT_TRUE (dynamic_cast<FolderTrack*> (track (*edit, "sub"))->isSubmixFolder());

    src.setFrozen (true, Track::FreezeKind::individual);
    src.setFrozen (true, Track::FreezeKind::group);
    inner.setFrozen (true, Track::FreezeKind::group);

    EXPECT_EQ (ui->messages.joinIntoString ("|"), refusal + "|" + refusal + "|" + refusal);
    EXPECT_FALSE (src.isFrozen (Track::FreezeKind::either));
    EXPECT_FALSE (inner.isFrozen (Track::FreezeKind::either));
    EXPECT_TRUE (spy.calls.empty());

    // The group kind answers for "frozen", the individual kind for "frozenIndividually".
    dest.setFrozen (true, Track::FreezeKind::group);
    EXPECT_TRUE (dest.state["frozen"]);
    EXPECT_TRUE (dest.isFrozen (Track::FreezeKind::group));
    EXPECT_FALSE (dest.isFrozen (Track::FreezeKind::individual));
    EXPECT_TRUE (dest.isFrozen (Track::FreezeKind::either));
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "written without undo";

    // Switching off is always allowed.
    src.state.setProperty ("frozen", true, nullptr);
    src.setFrozen (false, Track::FreezeKind::group);
    EXPECT_FALSE (src.isFrozen (Track::FreezeKind::group));

    // While the edit loads, the group freeze doesn't move.
    edit->isLoadInProgress = true;
    dest.setFrozen (false, Track::FreezeKind::group);
    edit->isLoadInProgress = false;
    EXPECT_TRUE (dest.isFrozen (Track::FreezeKind::group));
}

TEST_F (TrackFreezeTests, AVcaOrASecondFreezePointIsRefused)
{
    open ("<EDIT><TRACK name='a'><PLUGIN type='freezePoint'/></TRACK><TRACK name='b'/></EDIT>");
    auto& cache = edit->getPluginCache();
    auto vca = cache.getOrCreatePluginFor (VCAPlugin::create());
    auto newPoint = cache.getOrCreatePluginFor (FreezePointPlugin::create());
    auto* existing = freezePointOf (audio ("a"));
    ASSERT_NE (existing, nullptr);

    EXPECT_FALSE (audio ("b").canContainPlugin (vca.get()));
    EXPECT_TRUE (audio ("b").canContainPlugin (newPoint.get()));
    EXPECT_FALSE (audio ("a").canContainPlugin (newPoint.get()));
    EXPECT_TRUE (audio ("a").canContainPlugin (existing)) << "its own point";
    EXPECT_FALSE (existing->canBeDisabled());
    EXPECT_FALSE (existing->allowedInMasterList());
}

TEST_F (TrackFreezeTests, TheFreezeRendersTheTrackAloneUpToItsFreezePoint)
{
    setFreezePointSetting (1);
    open ("<EDIT>"
          "<TRACK id='1100' name='Lead' mute='1'>"
          "<PLUGIN type='testPlugin' name='a'/><PLUGIN type='testPlugin' name='b'/><PLUGIN type='volume'/>"
          "<PLUGIN type='testPlugin' name='c' enabled='0'/><PLUGIN type='testPlugin' name='d'/>"
          "<MIDICLIP start='0' length='20'/></TRACK>"
          "<TRACK id='1101' name='Feed'><OUTPUTDEVICES><DEVICE name='track 1'/></OUTPUTDEVICES>"
          "<PLUGIN type='tailPlugin' tail='3'/><MIDICLIP start='10' length='20'/></TRACK>"
          "<TRACK id='1102' name='Other' solo='1' soloIsolate='1'><PLUGIN type='tailPlugin' tail='9'/></TRACK>"
          "</EDIT>");
    auto& lead = audio ("Lead");
    auto& other = audio ("Other");
    ASSERT_EQ (lead.getOutput().getDestinationTrack(), nullptr);
    ASSERT_EQ (audio ("Feed").getOutput().getDestinationTrack(), &lead);

    RenderSpy spy;
    juce::StringArray seen;
    spy.onFirstStep = [&] (FileWritingRenderTask&)
    {
        juce::StringArray enabled;

        for (auto* p : lead.getAllPlugins())
            enabled.add (p->isEnabled() ? "on" : "off");

        seen.add (enabled.joinIntoString (" "));
        seen.add (lead.isMuted (false) ? "muted" : "unmuted");
        seen.add (other.isSolo (false) || other.isSoloIsolate (false) ? "solo" : "no solo");
        seen.add (edit->isRendering() ? "rendering" : "idle");
    };

    lead.setFrozen (true, Track::FreezeKind::individual);

    // The freeze point goes before the volume plugin; what precedes it is in the file.
    EXPECT_EQ (describePlugins (lead), "a* b* F V c d");
    EXPECT_EQ (seen, juce::StringArray ({ "on on on off off off", "unmuted", "no solo", "rendering" }));

    // Everything is as it was afterwards.
    EXPECT_TRUE (lead.isMuted (false));
    EXPECT_TRUE (other.isSolo (false));
    EXPECT_TRUE (other.isSoloIsolate (false));
    EXPECT_EQ (describePlugins (lead), "a* b* F V c d");
    EXPECT_TRUE (lead.getAllPlugins()[3]->isEnabled());
    EXPECT_FALSE (lead.getAllPlugins()[4]->isEnabled());
    EXPECT_FALSE (edit->isRendering());
    EXPECT_TRUE (lead.isFrozen (Track::FreezeKind::individual));
    EXPECT_TRUE (ui->messages.isEmpty()) << ui->messages.joinIntoString ("|");

    ASSERT_EQ (spy.calls.size(), 1u);
    const auto& call = spy.calls[0];
    EXPECT_EQ (call.description, "Creating track freeze for \"Lead\"...");

    juce::BigInteger onlyLead;
    onlyLead.setBit (lead.getIndexInEditTrackList());
    EXPECT_EQ (call.params.tracksToRender, onlyLead);
    EXPECT_EQ (call.params.destinationFile, lead.getFreezeFile());
    EXPECT_EQ (lead.getFreezeFile().getFileName(), "trackFreeze_0_1100.freeze");
    EXPECT_EQ (lead.getFreezeFile().getParentDirectory(), edit->getTempDirectory (false));
    EXPECT_EQ (call.params.audioFormat, engine->getAudioFileFormatManager().getFloatFormat());
    EXPECT_EQ (call.params.blockSize, 256);
    EXPECT_DOUBLE_EQ (call.params.sampleRate, 44100.0);
    EXPECT_EQ (call.params.timeRange.getStart().inSeconds(), 0.0);
    EXPECT_DOUBLE_EQ (call.params.timeRange.getEnd().inSeconds(), 30.0) << "the feeding track ends later";
    EXPECT_DOUBLE_EQ (call.params.tailAllowance, 3.0) << "this track's and its inputs' plugins only";

    // The file holds the rendered audio in the engine's own format.
    std::unique_ptr<juce::AudioFormatReader> reader (engine->getAudioFileFormatManager().getFloatFormat()->createReaderFor (lead.getFreezeFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 30 * 44100);
}

TEST_F (TrackFreezeTests, TheFreezePointGoesWhereTheSettingSays)
{
    struct Case
    {
        int setting;
        const char* plugins;
        const char* frozen;
    };

    const Case cases[] = {
        { 0, "<PLUGIN type='testPlugin' name='a'/><PLUGIN type='volume'/>", "F a V" },
        { 1, "<PLUGIN type='testPlugin' name='a'/><PLUGIN type='volume'/>", "a* F V" },
        { 2, "<PLUGIN type='testPlugin' name='a'/><PLUGIN type='volume'/>", "a* V* F" },
        { 1, "<PLUGIN type='testPlugin' name='a'/>", "a* F" },
        { 7, "<PLUGIN type='testPlugin' name='a'/><PLUGIN type='volume'/>", "a* V* F" },
        { 1, "", "F" },
        { 0, "", "F" },
    };

    RenderSpy spy;

    for (auto& c : cases)
    {
        setFreezePointSetting (c.setting);
        open (juce::String ("<EDIT><TRACK name='t'>") + c.plugins + "<MIDICLIP start='0' length='1'/></TRACK></EDIT>");
        auto& t = audio ("t");

        t.setFrozen (true, Track::FreezeKind::individual);
        EXPECT_EQ (describePlugins (t), c.frozen) << c.setting << " " << c.plugins;
        EXPECT_EQ (t.indexOfFreezePoint(), juce::StringArray::fromTokens (c.frozen, false).indexOf ("F"));
    }
}

TEST_F (TrackFreezeTests, UnfreezingTakesAwayAnAutomaticFreezePointUnlessThePointAsked)
{
    setFreezePointSetting (1);
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/><PLUGIN type='testPlugin' name='b'/>"
          "<PLUGIN type='volume'/><MIDICLIP start='0' length='1'/></TRACK></EDIT>");
    RenderSpy spy;
    auto& t = audio ("t");

    t.setFrozen (true, Track::FreezeKind::individual);
    ASSERT_EQ (describePlugins (t), "a* b* F V");

    t.setFrozen (false, Track::FreezeKind::individual);
    EXPECT_EQ (describePlugins (t), "a b V");
    EXPECT_FALSE (t.isFrozen (Track::FreezeKind::individual));

    // Through the freeze point's own action the point stays.
    t.setFrozen (true, Track::FreezeKind::individual);
    freezePointOf (t)->setTrackFrozen (false);
    EXPECT_EQ (describePlugins (t), "a b F V");
    EXPECT_FALSE (t.isFrozen (Track::FreezeKind::individual));

    freezePointOf (t)->setTrackFrozen (true);
    EXPECT_EQ (describePlugins (t), "a* b* F V");
    EXPECT_EQ (spy.calls.size(), 3u);

    // A point the user put elsewhere stays too.
    t.setFrozen (false, Track::FreezeKind::individual);
    t.insertFreezePointAfter (t.getAllPlugins()[0].get());
    EXPECT_EQ (describePlugins (t), "a F b V");
    t.setFrozen (true, Track::FreezeKind::individual);
    EXPECT_EQ (describePlugins (t), "a* F b V");
    t.setFrozen (false, Track::FreezeKind::individual);
    EXPECT_EQ (describePlugins (t), "a F b V");
}

TEST_F (TrackFreezeTests, ARenderThatLeavesNoFileUnfreezesWithANotice)
{
    setFreezePointSetting (1);
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/><PLUGIN type='volume'/></TRACK></EDIT>");
    auto& t = audio ("t");

    {
        // Without the playback graph, the render explains itself first.
        t.setFrozen (true, Track::FreezeKind::individual);
        EXPECT_EQ (ui->messages, juce::StringArray ({ Renderer::noPlaybackGraphError, "Nothing to freeze" }));
    }

    {
        ui->messages.clear();
        RenderSpy spy;
        spy.writeNothing = true;
        t.setFrozen (true, Track::FreezeKind::individual);
        EXPECT_EQ (ui->messages, juce::StringArray { "Nothing to freeze" });
    }

    EXPECT_FALSE (t.isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (describePlugins (t), "a V");
    EXPECT_FALSE (t.getFreezeFile().exists());
}

TEST_F (TrackFreezeTests, AFreezeWhoseFileIsGoneIsDroppedAtLoad)
{
    const auto xml = juce::String ("<EDIT><TRACK id='1100' name='t' frozenIndividually='1'><PLUGIN type='testPlugin' name='a' frozen='1'/>"
                                   "<PLUGIN type='freezePoint'/></TRACK></EDIT>");
    open (xml);
    EXPECT_FALSE (audio ("t").isFrozen (Track::FreezeKind::individual));
    EXPECT_FALSE (audio ("t").getAllPlugins()[0]->isFrozen());
    EXPECT_TRUE (ui->messages.isEmpty());

    const auto file = audio ("t").getFreezeFile();
    edit.reset();
    ASSERT_TRUE (file.replaceWithText ("frozen"));

    open (xml);
    EXPECT_TRUE (audio ("t").isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (describePlugins (audio ("t")), "a* F");
}

TEST_F (TrackFreezeTests, TheUpdaterFreezesOnRequestAndUnfreezesTracksWithoutAFreezePoint)
{
    const auto xml = juce::String ("<EDIT><TRACK id='1100' name='bare' frozenIndividually='1'/>"
                                   "<TRACK id='1101' name='pointed' frozenIndividually='1'><PLUGIN type='freezePoint'/></TRACK>"
                                   "<TRACK id='1102' name='plain'><MIDICLIP start='0' length='1'/></TRACK>"
                                   "<TRACK id='1103' name='grouped'><MIDICLIP start='0' length='1'/></TRACK></EDIT>");
    open (xml);
    const auto files = std::vector<juce::File> { audio ("bare").getFreezeFile(), audio ("pointed").getFreezeFile() };
    edit.reset();

    for (auto& f : files)
        ASSERT_TRUE (f.replaceWithText ("frozen"));

    open (xml);
    auto& bare = audio ("bare");
    auto& pointed = audio ("pointed");

    // A change made before the load has finished is not heard.
    bare.state.setProperty ("colour", "ff00ff00", nullptr);
    zephlan::test::runMessageLoopFor (60);
    EXPECT_TRUE (bare.isFrozen (Track::FreezeKind::individual));

    // Afterwards any change of its tree unfreezes a track without freeze point.
    bare.state.setProperty ("colour", "ff0000ff", nullptr);
    pointed.state.setProperty ("colour", "ff0000ff", nullptr);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return ! bare.isFrozen (Track::FreezeKind::individual); }));
    EXPECT_TRUE (pointed.isFrozen (Track::FreezeKind::individual));

    // A request freezes, unless the track is in the group freeze.
    audio ("grouped").setFrozen (true, Track::FreezeKind::group);
    ASSERT_TRUE (audio ("grouped").isFrozen (Track::FreezeKind::group));
    RenderSpy spy;
    audio ("plain").requestFreeze();
    audio ("grouped").requestFreeze();
    EXPECT_FALSE (audio ("plain").isFrozen (Track::FreezeKind::individual)) << "not at once";
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return audio ("plain").isFrozen (Track::FreezeKind::individual); }));
    zephlan::test::runMessageLoopFor (30);
    EXPECT_FALSE (audio ("grouped").isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (spy.calls.size(), 1u);
}

TEST_F (TrackFreezeTests, MovingTheFreezePointOfAFrozenTrackFreezesItAgain)
{
    setFreezePointSetting (0);
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/><PLUGIN type='testPlugin' name='b'/>"
          "<MIDICLIP start='0' length='1'/></TRACK></EDIT>");
    zephlan::test::runMessageLoopFor (30);
    RenderSpy spy;
    auto& t = audio ("t");

    t.setFrozen (true, Track::FreezeKind::individual);
    ASSERT_EQ (describePlugins (t), "F a b");

    auto* point = freezePointOf (t);
    t.state.moveChild (t.state.indexOf (point->state), t.state.indexOf (t.getAllPlugins()[2]->state), nullptr);
    point->updateFreezePosition();

    EXPECT_FALSE (t.isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (describePlugins (t), "a b F") << "the point stays";
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return t.isFrozen (Track::FreezeKind::individual); }));
    EXPECT_EQ (describePlugins (t), "a* b* F");
    EXPECT_EQ (spy.calls.size(), 2u);
}

TEST_F (TrackFreezeTests, PlacingAFreezePointFreezesItsTrackWhenTheSettingAllows)
{
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/><MIDICLIP start='0' length='1'/></TRACK>"
          "<TRACK name='u'><PLUGIN type='testPlugin' name='b'/><MIDICLIP start='0' length='1'/></TRACK></EDIT>");
    zephlan::test::runMessageLoopFor (30);
    RenderSpy spy;

    audio ("t").pluginList.insertPlugin (FreezePointPlugin::create(), -1);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return audio ("t").isFrozen (Track::FreezeKind::individual); }));
    EXPECT_EQ (describePlugins (audio ("t")), "a* F");

    engine->getPropertyStorage().setProperty (SettingID::autoFreeze, false);
    audio ("u").pluginList.insertPlugin (FreezePointPlugin::create(), -1);
    zephlan::test::runMessageLoopFor (60);
    EXPECT_FALSE (audio ("u").isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (spy.calls.size(), 1u);
}

TEST_F (TrackFreezeTests, APluginAddedBeforeTheFreezePointFreezesTheTrackAgain)
{
    setFreezePointSetting (2);
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/><MIDICLIP start='0' length='1'/></TRACK></EDIT>");
    zephlan::test::runMessageLoopFor (30);
    RenderSpy spy;
    auto& t = audio ("t");

    t.setFrozen (true, Track::FreezeKind::individual);
    ASSERT_EQ (describePlugins (t), "a* F");
    zephlan::test::runMessageLoopFor (30);

    auto added = juce::ValueTree ("PLUGIN", { { "type", "testPlugin" }, { "name", "b" } });
    t.pluginList.insertPlugin (added, 0);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return spy.calls.size() == 2; }));
    EXPECT_TRUE (t.isFrozen (Track::FreezeKind::individual));
    EXPECT_EQ (describePlugins (t), "b* a* F");
}

TEST_F (TrackFreezeTests, AFreezeThatLeavesNoFileIsNotTriedAgainByItself)
{
    open ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='a'/></TRACK></EDIT>");
    zephlan::test::runMessageLoopFor (30);
    RenderSpy spy;
    spy.writeNothing = true;

    audio ("t").setFrozen (true, Track::FreezeKind::individual);
    zephlan::test::runMessageLoopFor (100);

    EXPECT_EQ (spy.calls.size(), 1u);
    EXPECT_EQ (ui->messages, juce::StringArray { "Nothing to freeze" });
    EXPECT_FALSE (audio ("t").isFrozen (Track::FreezeKind::individual));
}

TEST_F (TrackFreezeTests, TheLengthIncludesEveryTrackThatFeedsInRecursively)
{
    open ("<EDIT>"
          "<TRACK name='end'/>"
          "<TRACK name='mid'><OUTPUTDEVICES><DEVICE name='track 1'/></OUTPUTDEVICES><MIDICLIP start='1' length='2'/></TRACK>"
          "<TRACK name='far'><OUTPUTDEVICES><DEVICE name='track 2'/></OUTPUTDEVICES><MIDICLIP start='5' length='7'/></TRACK>"
          "<TRACK name='alone'/>"
          "</EDIT>");

    EXPECT_DOUBLE_EQ (audio ("end").lengthIncludingInputTracks().inSeconds(), 12.0);
    EXPECT_DOUBLE_EQ (audio ("mid").lengthIncludingInputTracks().inSeconds(), 12.0);
    EXPECT_DOUBLE_EQ (audio ("far").lengthIncludingInputTracks().inSeconds(), 12.0);
    EXPECT_DOUBLE_EQ (audio ("alone").lengthIncludingInputTracks().inSeconds(), 0.0);
}
