#include "EditFileTestSupport.h"

#include <mutex>
#include <ostrel_engine/model/edit/ostrel_EditLoader.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** What the callback was given, and where it ran. */
    struct CallbackRecord
    {
        std::mutex lock;
        int calls = 0;
        std::unique_ptr<Edit> edit;
        bool onMessageThread = true, threadWasRegistered = false;

        EditLoader::Callback make()
        {
            return [this] (std::unique_ptr<Edit> e)
            {
                const std::lock_guard<std::mutex> sl (lock);
                ++calls;
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                threadWasRegistered = ThreadExitFlags::isRegistered (ThreadExitFlags::getCurrentThreadID());
                edit = std::move (e);
            };
        }

        int getCalls()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return calls;
        }
    };

    class EditLoaderTests : public EditFileFixture
    {
    protected:
        void SetUp() override
        {
            EditFileFixture::SetUp();
            makeEngineWithProject();
        }

        /** Runs the message loop (which the edit's load needs) until the load has ended. */
        static void waitFor (CallbackRecord& record)
        {
            ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                             { return record.getCalls() > 0; },
                                                             10000));
        }
    };
} // namespace

TEST_F (EditLoaderTests, LoadsAnEditOnItsOwnThread)
{
    const auto file = temp.file ("Loaded.ostreledit");
    file.replaceWithText (R"(<EDIT projectID="51/7"><TRACK name="One"/><TRACK name="Two"/></EDIT>)");

    CallbackRecord record;
    auto handle = EditLoader::loadEdit (*engine, file, record.make(), Edit::forEditing, 5);

    ASSERT_NE (handle->threadID, nullptr) << "the thread registered before loadEdit returned";
    EXPECT_TRUE (ThreadExitFlags::isRegistered (*handle->threadID));

    waitFor (record);
    handle.reset();

    EXPECT_EQ (record.calls, 1);
    EXPECT_FALSE (record.onMessageThread);
    EXPECT_TRUE (record.threadWasRegistered);
    ASSERT_NE (record.edit, nullptr);
    EXPECT_EQ (record.edit->getProjectItemID(), ProjectItemID (0x51, 7));
    EXPECT_EQ (getEditFile (*record.edit), file);
    EXPECT_EQ (getTracksOfType<AudioTrack> (*record.edit, true).size(), 2);
}

TEST_F (EditLoaderTests, FilesThatHoldNoEditGiveNothing)
{
    temp.file ("Other.ostreledit").replaceWithText (R"(<PROJECT><TRACK/></PROJECT>)");
    temp.file ("Garbage.ostreledit").replaceWithText ("not an edit at all");

    for (auto name : { "Missing.ostreledit", "Other.ostreledit", "Garbage.ostreledit" })
    {
        SCOPED_TRACE (name);
        CallbackRecord record;
        auto handle = EditLoader::loadEdit (*engine, temp.file (name), record.make(), Edit::forEditing, 1);
        waitFor (record);
        handle.reset();

        EXPECT_EQ (record.calls, 1);
        EXPECT_EQ (record.edit, nullptr);
        EXPECT_FALSE (record.onMessageThread);
    }
}

TEST_F (EditLoaderTests, OlderLayoutsAndTheBinaryFormAreReadAsByAnyEditFileReader)
{
    // An old edit keeps its tempos at the root: they must reach the tempo sequence.
    const juce::String oldEdit = R"(<EDIT><TEMPO startBeat="0" bpm="100" numerator="3" denominator="4"/><TRACK name="A"/></EDIT>)";
    temp.file ("Old.ostreledit").replaceWithText (oldEdit);

    juce::MemoryOutputStream binary;
    juce::ValueTree::fromXml (oldEdit).writeToStream (binary);
    temp.file ("Binary.ostreledit").replaceWithData (binary.getData(), binary.getDataSize());

    for (auto name : { "Old.ostreledit", "Binary.ostreledit" })
    {
        SCOPED_TRACE (name);
        CallbackRecord record;
        auto handle = EditLoader::loadEdit (*engine, temp.file (name), record.make(), Edit::forEditing, 1);
        waitFor (record);
        handle.reset();

        ASSERT_NE (record.edit, nullptr);
        auto tempo = record.edit->state.getChildWithName ("TEMPOSEQUENCE").getChildWithName ("TEMPO");
        EXPECT_DOUBLE_EQ (tempo["bpm"].toString().getDoubleValue(), 100.0);
        EXPECT_FALSE (record.edit->state.getChildWithName ("TEMPO").isValid());
        EXPECT_EQ (record.edit->getProjectItemID().getProjectID(), 0) << "no \"projectID\": a new id of project 0";
        EXPECT_TRUE (record.edit->getProjectItemID().isValid());
    }
}

TEST_F (EditLoaderTests, DestroyingTheHandleAtOnceCancelsTheLoad)
{
    const auto file = temp.file ("Cancelled.ostreledit");
    file.replaceWithText (R"(<EDIT><TRACK name="One"/></EDIT>)");

    CallbackRecord record;
    auto handle = EditLoader::loadEdit (*engine, file, record.make(), Edit::forEditing, 1);
    const auto threadID = *handle->threadID;

    // The message loop doesn't run meanwhile, so the load is waiting for it when the handle goes.
    handle.reset();

    EXPECT_EQ (record.calls, 1) << "the thread has finished, and the callback ran once";
    EXPECT_EQ (record.edit, nullptr);
    EXPECT_FALSE (ThreadExitFlags::isRegistered (threadID));

    zephlan::test::runMessageLoopUntil ([this]
                                        { return engine->getOpenEditRegistry().getEdits().isEmpty(); });
    EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty());
}

TEST_F (EditLoaderTests, AnAbandonedLoadBuiltToTheEndGoesToTheDeleter)
{
    auto state = juce::ValueTree::fromXml (R"(<EDIT projectID="51/9"><TRACK name="One"/></EDIT>)");

    CallbackRecord record;
    auto handle = EditLoader::loadEdit (Edit::Options { *engine, state, {}, Edit::forEditing }, record.make());
    handle->loadStatus.shouldExit = true; // abandoned, but the load isn't stopped from finishing

    waitFor (record);
    EXPECT_EQ (record.edit, nullptr);
    EXPECT_FALSE (handle->loadStatus.completed);

    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([this]
                                                     { return engine->getOpenEditRegistry().getEdits().isEmpty(); }))
        << "the built edit was deleted on the message thread";
}

TEST_F (EditLoaderTests, TheOptionsFormReportsProgressAndCompletion)
{
    auto state = juce::ValueTree::fromXml (R"(<EDIT><TRACK name="One"/><TRACK name="Two"/><TRACK name="Three"/></EDIT>)");

    CallbackRecord record;
    auto handle = EditLoader::loadEdit (Edit::Options { *engine, state, {}, Edit::forEditing }, record.make());
    waitFor (record);

    ASSERT_NE (record.edit, nullptr);
    EXPECT_TRUE (handle->loadStatus.completed);
    EXPECT_EQ (handle->loadStatus.progress, 1.0f);
    EXPECT_EQ (record.edit->state, state) << "the options' tree itself";
    EXPECT_EQ (record.edit->getProjectItemID().getProjectID(), 0);
    EXPECT_TRUE (record.edit->getProjectItemID().isValid());
}
