#include "EditServicesTestSupport.h"

#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>

#include <atomic>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    class EditNotificationTests : public EditServicesFixture
    {
    protected:
        /** Two audio clips, one of them on a track inside a folder, plugins on tracks, on the
            master list and in a rack (beside an empty place). */
        Edit& loadArrangement()
        {
            const auto a = temp.file ("a.wav").getFullPathName();
            const auto b = temp.file ("b.wav").getFullPathName();

            return loadEdit ("<EDIT><TEMPOTRACK/>"
                             "<TRACK name='Top'><PLUGIN type='noticeCounter' name='onTop'/>"
                             "  <AUDIOCLIP name='topClip' source='" + a + "' start='0' length='2'/></TRACK>"
                             "<FOLDERTRACK name='Folder'><TRACK name='Inner'><PLUGIN type='noticeCounter' name='onInner'/>"
                             "  <AUDIOCLIP name='innerClip' source='" + b + "' start='1' length='3' isReversed='1'/></TRACK></FOLDERTRACK>"
                             "<MASTERPLUGINS><PLUGIN type='noticeCounter' name='onMaster'/></MASTERPLUGINS>"
                             "<RACKS><RACK id='7001' name='Rack'><PLUGININSTANCE x='0.5' y='0.5'>"
                             "  <PLUGIN type='noticeCounter' name='inRack'/></PLUGININSTANCE><PLUGININSTANCE/></RACK></RACKS></EDIT>");
        }

        AudioClipBase* clip (const juce::String& name) const
        {
            return dynamic_cast<AudioClipBase*> (findClipForID (*edit, EditItemID::fromID (findNamed (edit->state, name))));
        }
    };

    /** Writes its name into a shared log each time it is advanced. */
    struct LoggingTimer : public ModifierTimer
    {
        LoggingTimer (juce::StringArray& l, juce::String n)
            : log (l)
            , name (std::move (n))
        {
        }

        void advance (core::TimePosition t, int numSamples) override
        {
            log.add (name + "@" + juce::String (t.inSeconds()) + "/" + juce::String (numSamples));
        }

        juce::StringArray& log;
        juce::String name;
    };
} // namespace

//==============================================================================
TEST_F (EditNotificationTests, MirrorUpdatesReachThePluginsOfTracksInFoldersRacksAndTheMasterList)
{
    loadArrangement();
    auto* changed = plugin ("onTop");
    ASSERT_NE (changed, nullptr);

    edit->sendMirrorUpdateToAllPlugins (*changed);

    for (auto* name : { "onTop", "onInner", "onMaster", "inRack" })
        EXPECT_EQ (plugin (name)->mirrored, juce::Array<Plugin*> { changed }) << name;
}

TEST_F (EditNotificationTests, SourceFileUpdatesMakeClipsLookTheirFilesUpAgainAndReachEveryPlugin)
{
    loadArrangement();
    auto* inner = clip ("innerClip");
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getSourceFile().getFile(), temp.file ("b.wav"));

    // The clip keeps the file it found until it is told that sources moved.
    inner->state.setProperty ("source", temp.file ("moved.wav").getFullPathName(), nullptr);
    EXPECT_EQ (inner->getSourceFile().getFile(), temp.file ("b.wav"));

    edit->sendSourceFileUpdate();
    EXPECT_EQ (inner->getSourceFile().getFile(), temp.file ("moved.wav"));

    for (auto* name : { "onTop", "onInner", "onMaster", "inRack" })
        EXPECT_EQ (plugin (name)->sourceMediaNotices, 1) << name;
}

TEST_F (EditNotificationTests, InitialisingAllPluginsReachesEveryPlugin)
{
    loadArrangement();
    edit->initialiseAllPlugins();

    for (auto* name : { "onTop", "onInner", "onMaster", "inRack" })
        EXPECT_EQ (plugin (name)->fullInitialisations, 1) << name;
}

TEST_F (EditNotificationTests, AClipUsesItsSourceAndItsProxyFileWhereverItsTrackIs)
{
    loadArrangement();
    auto* inner = clip ("innerClip");
    ASSERT_NE (inner, nullptr);

    EXPECT_TRUE (edit->areAnyClipsUsingFile (AudioFile (*engine, temp.file ("b.wav")))) << "a clip on a track inside a folder";
    EXPECT_TRUE (edit->areAnyClipsUsingFile (inner->getProxyFile())) << "the render a reversed clip plays";
    EXPECT_TRUE (edit->areAnyClipsUsingFile (AudioFile (*engine, temp.file ("a.wav"))));
    EXPECT_FALSE (edit->areAnyClipsUsingFile (AudioFile (*engine, temp.file ("other.wav"))));

    // The proxy belongs to the clip's current settings.
    const auto oldProxy = inner->getProxyFile();
    inner->isReversed = false;
    EXPECT_FALSE (edit->areAnyClipsUsingFile (oldProxy));
}

namespace
{
    /** A proxy job that writes nothing and runs until it is asked to stop. */
    struct EndlessProxyJob : public AudioProxyGenerator::GeneratorJob
    {
        EndlessProxyJob (const AudioFile& f, std::atomic<bool>& s)
            : GeneratorJob (f)
            , started (s)
        {
        }

        bool render() override
        {
            started = true;

            while (! shouldExit())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            return false;
        }

        std::atomic<bool>& started;
    };
} // namespace

TEST_F (EditNotificationTests, TheProxyJobsOfTheClipsAreCancelled)
{
    loadArrangement();
    auto* inner = clip ("innerClip");
    ASSERT_NE (inner, nullptr);
    const auto proxy = inner->getProxyFile();
    auto& generator = engine->getAudioFileManager().proxyGenerator;

    std::atomic<bool> started { false };
    generator.beginJob (new EndlessProxyJob (proxy, started));
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return started.load(); }));
    ASSERT_TRUE (generator.isProxyBeingGenerated (proxy));

    edit->cancelProxyJobsOfClips();
    EXPECT_FALSE (generator.isProxyBeingGenerated (proxy));
    EXPECT_FALSE (proxy.getFile().exists());

    // An edit that goes cancels them too.
    started = false;
    generator.beginJob (new EndlessProxyJob (proxy, started));
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return started.load(); }));
    edit.reset();
    EXPECT_FALSE (generator.isProxyBeingGenerated (proxy));
}

//==============================================================================
TEST_F (EditNotificationTests, ModifierTimersAdvanceInTheOrderTheyWereAdded)
{
    loadEdit ("<EDIT/>");
    juce::StringArray log;
    LoggingTimer first (log, "first"), second (log, "second");

    edit->addModifierTimer (first);
    edit->addModifierTimer (second);
    edit->addModifierTimer (first); // nothing stops a second entry
    edit->updateModifierTimers (core::TimePosition::fromSeconds (1.5), 512);
    EXPECT_EQ (log, (juce::StringArray { "first@1.5/512", "second@1.5/512", "first@1.5/512" }));

    // Removing takes out the first entry only, and a timer never added changes nothing.
    LoggingTimer stranger (log, "stranger");
    edit->removeModifierTimer (first);
    edit->removeModifierTimer (stranger);
    log.clear();
    edit->updateModifierTimers (core::TimePosition::fromSeconds (2.0), 64);
    EXPECT_EQ (log, (juce::StringArray { "second@2/64", "first@2/64" }));

    edit->removeModifierTimer (first);
    edit->removeModifierTimer (second);
    log.clear();
    edit->updateModifierTimers (core::TimePosition::fromSeconds (3.0), 64);
    EXPECT_TRUE (log.isEmpty());
}

namespace
{
    /** Counts the blocks it sees, and those it sees after it was declared removed. */
    struct CountingTimer : public ModifierTimer
    {
        void advance (core::TimePosition, int) override
        {
            ++calls;

            if (removed.load())
                ++callsAfterRemoval;
        }

        std::atomic<int> calls { 0 }, callsAfterRemoval { 0 };
        std::atomic<bool> removed { false };
    };
} // namespace

TEST_F (EditNotificationTests, ATimerRemovedWhileBlocksAreProcessedIsNotCalledAgain)
{
    loadEdit ("<EDIT/>");
    std::atomic<bool> running { true };

    std::thread processing ([&]
                            {
                                while (running.load())
                                    edit->updateModifierTimers (core::TimePosition(), 32); });

    for (int i = 0; i < 200; ++i)
    {
        // Stands for a modifier that is set up, runs for a while and is destroyed.
        auto timer = std::make_unique<CountingTimer>();
        edit->addModifierTimer (*timer);

        while (timer->calls.load() == 0)
            std::this_thread::yield();

        edit->removeModifierTimer (*timer);
        timer->removed = true;
        std::this_thread::yield();
        EXPECT_EQ (timer->callsAfterRemoval.load(), 0);
    }

    running = false;
    processing.join();
}
