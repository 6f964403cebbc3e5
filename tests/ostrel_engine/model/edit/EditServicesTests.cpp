#include "../tracks/TrackTestSupport.h"
#include "EditTestPlugins.h"

#include <algorithm>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <set>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    class EditServicesTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<RecordingPlugin>>());
        }

        /** The recording plugins of the edit, by their "name". */
        static RecordingPlugin* recorder (Edit& edit, const juce::String& name)
        {
            for (auto* p : edit.getPluginCache().getPlugins())
                if (auto* r = dynamic_cast<RecordingPlugin*> (p); r != nullptr && r->getName() == name)
                    return r;

            return nullptr;
        }
    };
} // namespace

TEST_F (EditServicesTests, FlushStateWritesTheSavePropertiesAndEveryPluginState)
{
    auto edit = loadEdit ("<EDIT><TRACK><PLUGIN type='recordingPlugin' name='onTrack'/></TRACK>"
                          "<MASTERPLUGINS><PLUGIN type='recordingPlugin' name='master'/></MASTERPLUGINS></EDIT>");
    auto* onTrack = recorder (*edit, "onTrack");
    auto* master = recorder (*edit, "master");
    ASSERT_TRUE (onTrack != nullptr && master != nullptr);

    const ProjectItemID id (12, 0x1f);
    edit->setProjectItemID (id);
    EXPECT_EQ (edit->getProjectItemID(), id);
    EXPECT_EQ (edit->state.getProperty ("projectID").toString(), id.toString());

    edit->state.removeProperty ("appVersion", nullptr);
    const auto flushesBefore = onTrack->flushes + master->flushes;
    edit->flushState();

    auto& storage = engine->getPropertyStorage();
    EXPECT_EQ (edit->state.getProperty ("appVersion").toString(), storage.getApplicationVersion());
    EXPECT_EQ (edit->state.getProperty ("modifiedBy").toString(), storage.getUserName());
    EXPECT_EQ (edit->state.getProperty ("projectID").toString(), id.toString());
    EXPECT_GE (onTrack->flushes + master->flushes, flushesBefore + 2);
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "nothing of it is undoable";

    EXPECT_EQ (edit->getName(), juce::String()) << "an edit without a project has no name";
}

TEST_F (EditServicesTests, TheAutomapStateIsMadeOnFirstUse)
{
    auto edit = loadEdit ("<EDIT/>");
    EXPECT_FALSE (edit->state.getChildWithName ("AUTOMAPXML").isValid());

    auto automap = edit->getAutomapState();
    EXPECT_TRUE (automap.hasType ("AUTOMAPXML"));
    EXPECT_TRUE (automap.getParent() == edit->state);
    EXPECT_TRUE (edit->getAutomapState() == automap);
    EXPECT_TRUE (edit->getUndoManager().canUndo()) << "made through the undo manager";
}

TEST_F (EditServicesTests, NewItemIDsNeverRepeatAcrossThreads)
{
    auto edit = loadEdit ("<EDIT><X id='5000'/></EDIT>");
    constexpr int numThreads = 8, idsPerThread = 500;
    std::vector<std::vector<std::uint64_t>> taken (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
                              {
                                  for (int i = 0; i < idsPerThread; ++i)
                                      taken[(size_t) t].push_back (edit->createNewItemID().getRawID()); });

    for (auto& t : threads)
        t.join();

    std::set<std::uint64_t> unique;

    for (auto& ids : taken)
    {
        EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end())) << "each thread sees them rise";

        for (auto id : ids)
        {
            EXPECT_GT (id, 5000u);
            unique.insert (id);
        }
    }

    EXPECT_EQ (unique.size(), (size_t) (numThreads * idsPerThread));
}

TEST_F (EditServicesTests, TracksWithTheSameIDAreLoadedApartAndUnknownElementsMakeNoTrack)
{
    auto edit = loadEdit ("<EDIT><TRACK id='50' name='first'/><TRACK id='50' name='second'/><TEMPOTRACK/></EDIT>");

    auto* first = track (*edit, "first");
    auto* second = track (*edit, "second");
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (first->itemID, EditItemID::fromRawID (50));
    EXPECT_NE (second->itemID, first->itemID);
    EXPECT_EQ (EditItemID::fromID (second->state), second->itemID) << "the element was renumbered";
    EXPECT_EQ (edit->trackCache.count (second->itemID), 1u);

    EXPECT_EQ (edit->createTrack (juce::ValueTree ("NOTATRACK")), nullptr);
}

TEST_F (EditServicesTests, PluginChangesReachTheirMirrorsOncePerPluginAfterTheLastChange)
{
    auto edit = loadEdit ("<EDIT><TRACK><PLUGIN type='recordingPlugin' name='a'/><PLUGIN type='recordingPlugin' name='b'/></TRACK>"
                          "<MASTERPLUGINS><PLUGIN type='recordingPlugin' name='master'/></MASTERPLUGINS></EDIT>");
    auto* a = recorder (*edit, "a");
    auto* b = recorder (*edit, "b");
    auto* master = recorder (*edit, "master");
    ASSERT_TRUE (a != nullptr && b != nullptr && master != nullptr);

    for (int i = 0; i < 10; ++i)
    {
        edit->pluginChanged (i % 2 == 0 ? *a : *b);
        runMessageLoopFor (40);
    }

    runMessageLoopFor (250);
    EXPECT_TRUE (a->mirrorUpdates.isEmpty()) << "still waiting 300 ms after the last change";

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return ! master->mirrorUpdates.isEmpty(); },
                                      1000));
    runMessageLoopFor (600);

    const juce::Array<Plugin*> expected { a, b };

    for (auto* r : { a, b, master })
        EXPECT_EQ (r->mirrorUpdates, expected) << r->getName();

    // While the edit loads, the timer keeps waiting.
    for (auto* r : { a, b, master })
        r->mirrorUpdates.clear();

    edit->isLoadInProgress = true;
    edit->pluginChanged (*b);
    runMessageLoopFor (800);
    EXPECT_TRUE (master->mirrorUpdates.isEmpty());

    edit->isLoadInProgress = false;
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return ! master->mirrorUpdates.isEmpty(); },
                                      1000));
    EXPECT_EQ (master->mirrorUpdates, juce::Array<Plugin*> { b });
}

TEST_F (EditServicesTests, TheLastRenderGuardAsksForAPlaybackContextWhenItShould)
{
    struct Case
    {
        Edit::EditRole role;
        bool reallocate, expectRequest;
    };

    for (auto c : { Case { Edit::forEditing, true, true }, Case { Edit::forEditing, false, false }, Case { Edit::noPlayback, true, false } })
    {
        auto edit = std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, c.role });
        auto& transport = edit->getTransport();
        const auto before = transport.numContextRequests.load();

        EXPECT_FALSE (edit->isRendering());

        {
            Edit::RenderGuard outer (*edit, c.reallocate);

            {
                Edit::RenderGuard inner (*edit, true);
                EXPECT_TRUE (edit->isRendering());
            }

            EXPECT_EQ (transport.numContextRequests.load(), before) << "another render still runs";
            EXPECT_TRUE (edit->isRendering());
        }

        EXPECT_FALSE (edit->isRendering());
        EXPECT_EQ (transport.numContextRequests.load(), before + (c.expectRequest ? 1 : 0)) << c.role << " " << c.reallocate;
    }
}

TEST_F (EditServicesTests, WastedMidiWarningsReachEveryListenerWithTheirArguments)
{
    struct Listener : public Edit::WastedMidiMessagesListener
    {
        Listener (std::vector<std::string>& l, std::string n)
            : log (l)
            , name (std::move (n))
        {
        }

        void warnOfWastedMidiMessages (InputDevice* d, Track* t) override
        {
            log.push_back (name + (d == nullptr ? " no device" : " device") + (t == nullptr ? " no track" : " track"));
        }

        std::vector<std::string>& log;
        std::string name;
    };

    auto edit = loadEdit ("<EDIT><TRACK name='t'/></EDIT>");
    std::vector<std::string> log;
    Listener first (log, "first"), second (log, "second");
    edit->wastedMidiListeners.add (&first);
    edit->wastedMidiListeners.add (&second);

    edit->warnOfWastedMidiMessages (nullptr, track (*edit, "t"));
    edit->wastedMidiListeners.remove (&first);
    edit->warnOfWastedMidiMessages (nullptr, nullptr);

    // The listener list's own order decides who hears first.
    std::sort (log.begin(), log.begin() + std::min<std::ptrdiff_t> (2, (std::ptrdiff_t) log.size()));
    EXPECT_EQ (log, (std::vector<std::string> { "first no device track", "second no device track", "second no device no track" }));
    edit->wastedMidiListeners.remove (&second);
}
