#include "EditFileTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_SharedEditFileDataCache.h>
#include <ostrel_engine/model/edit/ostrel_ThreadedEditFileWriter.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using ThreadedEditFileWriterTests = zephlan::test::TemporaryFolderFixture;

    juce::ValueTree treeMarked (int mark)
    {
        return juce::ValueTree ("EDIT", { { "mark", mark } });
    }

    /** A tree big enough to keep the writer busy for a while. */
    juce::ValueTree bigTree()
    {
        juce::ValueTree root ("EDIT");

        for (int i = 0; i < 50000; ++i)
            root.appendChild (juce::ValueTree ("CLIP", { { "start", i }, { "name", "clip number " + juce::String (i) } }), nullptr);

        return root;
    }

    int markIn (const juce::File& f)
    {
        return readEditStateFromFile (f)["mark"];
    }

    class SharedEditFileDataTests : public EditFileFixture
    {
    };
} // namespace

TEST_F (ThreadedEditFileWriterTests, WritesLandInQueueOrderAndAreDrainedBeforeTheThreadStops)
{
    std::weak_ptr<ThreadedEditFileWriter> weakWriter;

    {
        auto writer = ThreadedEditFileWriter::getInstance();
        weakWriter = writer;
        EXPECT_EQ (ThreadedEditFileWriter::getInstance(), writer) << "one writer while it is held";
        EXPECT_EQ (writer->getThreadName(), "TemporyFileWriter");

        writer->queueWrite (bigTree(), file ("big"));

        for (int i = 1; i <= 20; ++i)
        {
            writer->queueWrite (treeMarked (i), file ("same"));
            writer->queueWrite (treeMarked (i), file ("each" + juce::String (i)));
        }

        EXPECT_FALSE (file ("each20").exists()) << "still queued behind the big write";
    }

    EXPECT_TRUE (weakWriter.expired());
    EXPECT_EQ (markIn (file ("same")), 20) << "the last write wins";

    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ (markIn (file ("each" + juce::String (i))), i);

    EXPECT_EQ (readEditStateFromFile (file ("big")).getNumChildren(), 50000);

    auto again = ThreadedEditFileWriter::getInstance();
    again->queueWrite (treeMarked (5), file ("again"));
    again->waitUntilQueueEmpty();
    EXPECT_EQ (markIn (file ("again")), 5) << "a new writer after the last holder let go";
}

TEST_F (ThreadedEditFileWriterTests, CancellingDropsOnlyTheOwnersQueuedWrites)
{
    auto writer = ThreadedEditFileWriter::getInstance();
    int ownerA = 0, ownerB = 0;

    writer->queueWrite (bigTree(), file ("big"), &ownerB);
    writer->queueWrite (treeMarked (1), file ("a"), &ownerA);
    writer->queueWrite (treeMarked (2), file ("b"), &ownerB);

    writer->cancelWritesFrom (&ownerA);
    writer->waitUntilQueueEmpty();

    EXPECT_FALSE (file ("a").exists());
    EXPECT_EQ (markIn (file ("b")), 2);
    EXPECT_TRUE (file ("big").existsAsFile());
}

TEST_F (ThreadedEditFileWriterTests, AWriteThatCantBeMadeHasNoEffect)
{
    auto writer = ThreadedEditFileWriter::getInstance();
    const auto missingFolderFile = file ("missing/x");

    writer->queueWrite (treeMarked (1), missingFolderFile);
    writer->waitUntilQueueEmpty();

    EXPECT_FALSE (missingFolderFile.exists());
}

//==============================================================================
TEST_F (SharedEditFileDataTests, HandlesOfOneEditShareTheirRecordAndTheLastOneDeletesTheCopy)
{
    const auto item = writeProjectEdit (0x10, "Song.ostreledit", "<EDIT><TRACK name=\"A\"/></EDIT>");
    makeEngineWithProject ({ item });

    auto edit = loadEditForProjectItem (engine->getProjectManager(), idOf (0x10), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);
    const auto tempFile = EditFileOperations::getTempVersionFile (projectFile.getSiblingFile ("Song.ostreledit"));

    std::weak_ptr<SharedEditFileDataCache> weakCache;
    std::weak_ptr<ThreadedEditFileWriter> weakWriter;

    {
        EditFileOperations first (*edit);
        weakCache = SharedEditFileDataCache::getInstance();
        weakWriter = ThreadedEditFileWriter::getInstance();

        {
            EditFileOperations second (*edit);
            const auto before = first.getTimeOfLastSave();
            juce::Thread::sleep (5);

            ASSERT_TRUE (second.saveTempVersion (true));
            EXPECT_GT (first.getTimeOfLastSave(), before) << "a full write through one handle moves the other's time";
            EXPECT_EQ (first.getTimeOfLastSave(), second.getTimeOfLastSave());
            EXPECT_EQ (weakCache.lock()->getRecords().size(), 1u);
        }

        EXPECT_TRUE (tempFile.existsAsFile()) << "another handle of the edit is still there";
    }

    EXPECT_FALSE (tempFile.exists()) << "the last handle of the edit deleted its temporary copy";
    EXPECT_TRUE (weakCache.expired());
    EXPECT_TRUE (weakWriter.expired());

    EditFileOperations later (*edit);
    EXPECT_EQ (SharedEditFileDataCache::getInstance()->getRecords().size(), 1u) << "a new cache with the new record only";
}

TEST_F (SharedEditFileDataTests, AQuickCopyStillQueuedWhenTheEditsRecordGoesIsDropped)
{
    const auto item = writeProjectEdit (0x10, "Song.ostreledit", "<EDIT><TRACK name=\"A\"/></EDIT>");
    makeEngineWithProject ({ item });

    auto edit = loadEditForProjectItem (engine->getProjectManager(), idOf (0x10), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);
    const auto tempFile = EditFileOperations::getTempVersionFile (projectFile.getSiblingFile ("Song.ostreledit"));
    const auto otherFile = projectFile.getSiblingFile ("other");

    {
        EditFileOperations ops (*edit);

        // Keeps the writer busy, so that the edit's quick copy is still queued below.
        ThreadedEditFileWriter::getInstance()->queueWrite (bigTree(), otherFile);

        edit->markAsChanged();
        EXPECT_FALSE (ops.saveTempVersion (false));
    }

    EXPECT_FALSE (tempFile.exists()) << "the copy would have been offered as newer than the saved edit";
    EXPECT_TRUE (otherFile.existsAsFile()) << "other writes are still carried out";
}

TEST_F (SharedEditFileDataTests, RecordsHoldTheSnapshotOfTheirEdit)
{
    const auto item = writeProjectEdit (0x10, "Song.ostreledit", "<EDIT><TRACK name=\"A\"/></EDIT>");
    makeEngineWithProject ({ item });

    auto edit = loadEditForProjectItem (engine->getProjectManager(), idOf (0x10), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);

    EditFileOperations ops (*edit);
    auto cache = SharedEditFileDataCache::getInstance();
    auto& record = *cache->getRecords().front();

    EXPECT_EQ (record.edit, edit.get());
    ASSERT_NE (record.editSnapshot, nullptr);
    EXPECT_EQ (record.editSnapshot, EditSnapshot::getEditSnapshot (*engine, idOf (0x10)));
    EXPECT_EQ (record.editSnapshot->getTrackNames(), juce::StringArray { "A" });

    // The item's file changes on disk; the item announces it and the record's snapshot reads it again.
    projectFile.getSiblingFile ("Song.ostreledit").replaceWithText ("<EDIT><TRACK name=\"B\"/></EDIT>");
    engine->getProjectManager().getProjectItem (idOf (0x10))->setSourceFile (projectFile.getSiblingFile ("Song.ostreledit"), 2);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return record.editSnapshot->getTrackNames() == juce::StringArray { "B" }; }));
}
