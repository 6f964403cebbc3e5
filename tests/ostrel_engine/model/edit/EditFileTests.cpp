#include "EditFileTestSupport.h"

#include <fcntl.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <linux/fs.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_ThreadedEditFileWriter.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeUtilities.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;
namespace core = ostrel::core;

namespace
{
    //==============================================================================
    /** The edit file's text layout, written out independently of the XML library. */
    juce::String escapeAttribute (const juce::String& value)
    {
        juce::String out;

        for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c == '&')
                out << "&amp;";
            else if (c == '"')
                out << "&quot;";
            else if (c == '<')
                out << "&lt;";
            else if (c == '>')
                out << "&gt;";
            else if (c >= 32 && c < 127 && c != '^' && c != '`')
                out << juce::String::charToString (c);
            else
                out << "&#" << (int) c << ";";
        }

        return out;
    }

    void renderElement (juce::String& out, const juce::ValueTree& v, int indent)
    {
        const auto tag = v.getType().toString();
        out << juce::String::repeatedString (" ", indent) << "<" << tag;

        int lineLength = 0;

        for (int i = 0; i < v.getNumProperties(); ++i)
        {
            if (lineLength > 60)
            {
                out << "\r\n"
                    << juce::String::repeatedString (" ", indent + tag.length() + 1);
                lineLength = 0;
            }

            const auto name = v.getPropertyName (i);
            const auto attribute = " " + name.toString() + "=\"" + escapeAttribute (v[name].toString()) + "\"";
            out << attribute;
            lineLength += (int) attribute.getNumBytesAsUTF8();
        }

        if (v.getNumChildren() == 0)
        {
            out << "/>";
            return;
        }

        out << ">";

        for (const auto& child : v)
        {
            out << "\r\n";
            renderElement (out, child, indent + 2);
        }

        out << "\r\n"
            << juce::String::repeatedString (" ", indent) << "</" << tag << ">";
    }

    juce::String renderEditFile (const juce::ValueTree& root)
    {
        juce::String out ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
        renderElement (out, root, 0);
        return out + "\r\n";
    }

    //==============================================================================
    /** Sets or clears the file system's immutable flag, which even the super-user can't rename
        over or away; false where the file system has no such flag. */
    bool setImmutable (const juce::File& f, bool immutable)
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);

        if (fd < 0)
            return false;

        int flags = 0;
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (ok)
        {
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        ::close (fd);
        return ok;
    }

    /** Makes a file immutable when the edit's snapshot tells of a save: the moment between
        writing the temporary copy and putting it in place. */
    struct ImmutableOnSnapshotNotice : public EditSnapshot::Listener
    {
        ImmutableOnSnapshotNotice (EditSnapshot::Ptr s, juce::File f)
            : snapshot (std::move (s))
            , file (std::move (f))
        {
            snapshot->addListener (this);
        }

        ~ImmutableOnSnapshotNotice() override
        {
            snapshot->removeListener (this);
            setImmutable (file, false);
        }

        void editSnapshotChanged (EditSnapshot&) override { madeImmutable = setImmutable (file, true); }

        EditSnapshot::Ptr snapshot;
        juce::File file;
        bool madeImmutable = false;
    };

    /** Whether this test folder's file system can make files immutable. */
    bool canMakeImmutable (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("immutable_probe");
        probe.replaceWithText ("x");
        const bool ok = setImmutable (probe, true);
        setImmutable (probe, false);
        probe.deleteFile();
        return ok;
    }

    //==============================================================================
    class EditFileTests : public EditFileFixture
    {
    protected:
        void SetUp() override
        {
            EditFileFixture::SetUp();
            makeEngineWithProject();
        }

        /** A new edit that saves to the file, its load's change notices delivered. */
        std::unique_ptr<Edit> makeEdit (const juce::File& f)
        {
            auto edit = createEmptyEdit (*engine, f);
            edit->resetChangedStatus();
            return edit;
        }

        static juce::String property (const juce::File& f, const char* name)
        {
            return readEditStateFromFile (f).getProperty (name).toString();
        }
    };
} // namespace

//==============================================================================
TEST_F (EditFileTests, AFullWriteHasTheLayoutOfTheEditFile)
{
    const auto file = this->file ("Layout.ostreledit");
    auto edit = makeEdit (file);
    edit->state.setProperty ("note", juce::String::fromUTF8 ("\xc3\xa9\t\n'^`&\"<>~ ok"), nullptr);
    edit->state.getChildWithName ("TRANSPORT").setProperty ("someLongPropertyNameNumberOne", "a value long enough to wrap", nullptr);

    EditFileOperations ops (*edit);
    ASSERT_TRUE (ops.writeToFile (file, false));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<EDIT "));
    EXPECT_TRUE (text.contains (" note=\"&#233;&#9;&#10;'&#94;&#96;&amp;&quot;&lt;&gt;~ ok\""));
    const auto lines = juce::StringArray::fromLines (text);
    ASSERT_GT (lines.size(), 4);
    EXPECT_TRUE (lines[3].startsWith ("      ") && lines[3][6] != ' ')
        << "the root's attributes wrap, indented by the tag's length and one (then the attribute's own space)";
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line ends in CR LF";

    for (size_t i = 0; i < bytes.getSize(); ++i)
        ASSERT_LT ((unsigned char) bytes[i], 128) << "only ASCII";

    EXPECT_EQ (text, renderEditFile (edit->state));
    EXPECT_EQ (property (file, "note"), juce::String::fromUTF8 ("\xc3\xa9\t\n'^`&\"<>~ ok")) << "and it reads back";
    EXPECT_EQ (property (file, "projectID"), edit->getProjectItemID().toString()) << "the edit stored its state first";
}

TEST_F (EditFileTests, WritesIntoFoldersOrWithoutAPathFailAndAQuickWriteIsQueued)
{
    const auto file = this->file ("Quick.ostreledit");
    auto edit = makeEdit (file);
    EditFileOperations ops (*edit);

    EXPECT_FALSE (ops.writeToFile (temp.getFolder(), false));
    EXPECT_FALSE (ops.writeToFile ({}, false));
    EXPECT_FALSE (ops.writeToFile (temp.getFolder(), true));

    edit->state.setProperty ("mark", 7, nullptr);
    EXPECT_FALSE (ops.writeToFile (file, true)) << "a queued write's outcome is unknown";
    edit->state.setProperty ("mark", 8, nullptr);

    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return file.existsAsFile(); }));
    ThreadedEditFileWriter::getInstance()->waitUntilQueueEmpty();

    EXPECT_EQ (readEditStateFromFile (file)["mark"].toString(), "7") << "the binary copy of the tree as queued";
    EXPECT_FALSE (juce::parseXML (file)) << "quick copies are binary";
}

//==============================================================================
TEST_F (EditFileTests, LoadingTakesXmlOrTheBinaryFormAndSetsTheProjectID)
{
    const auto id = ProjectItemID (3, 4);

    juce::MemoryOutputStream binaryEdit, binaryOther;
    juce::ValueTree ("EDIT", { { "old", 1 } }).writeToStream (binaryEdit);
    juce::ValueTree ("PROJECT").writeToStream (binaryOther);

    juce::MemoryBlock damaged (binaryEdit.getData(), binaryEdit.getDataSize() - 2);

    juce::MemoryBlock randomBytes;
    juce::Random random (42);

    for (int i = 0; i < 512; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        randomBytes.append (&byte, 1);
    }

    // Older layouts are converted on both paths: root tempos move into a tempo sequence.
    const juce::String oldLayout = R"(<EDIT><TEMPO startBeat="0" bpm="100" numerator="3" denominator="4"/></EDIT>)";
    juce::MemoryOutputStream binaryOldLayout;
    juce::ValueTree::fromXml (oldLayout).writeToStream (binaryOldLayout);

    const juce::String deepXml = juce::String::repeatedString ("<A>", 2000) + juce::String::repeatedString ("</A>", 2000);

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        const char* expectedType; // nullptr: invalid
        const char* expectedText;
    };

    const Case cases[] = {
        { "missing file", [] (const juce::File&) {}, "EDIT", "" },
        { "empty file", [] (const juce::File& f)
          { f.create(); },
          "EDIT",
          "" },
        { "XML edit", [] (const juce::File& f)
          { f.replaceWithText ("<EDIT old=\"1\"/>"); },
          "EDIT",
          "old=1" },
        { "XML with another root", [] (const juce::File& f)
          { f.replaceWithText ("<PROJECT a=\"b\"/>"); },
          "PROJECT",
          "" },
        { "binary edit", [&] (const juce::File& f)
          { f.replaceWithData (binaryEdit.getData(), binaryEdit.getDataSize()); },
          "EDIT",
          "old=1" },
        { "binary tree of another type", [&] (const juce::File& f)
          { f.replaceWithData (binaryOther.getData(), binaryOther.getDataSize()); },
          nullptr,
          "" },
        { "damaged binary edit", [&] (const juce::File& f)
          { f.replaceWithData (damaged.getData(), damaged.getSize()); },
          nullptr,
          "" },
        { "random bytes", [&] (const juce::File& f)
          { f.replaceWithData (randomBytes.getData(), randomBytes.getSize()); },
          nullptr,
          "" },
        { "XML nested deeper than the readers go", [&] (const juce::File& f)
          { f.replaceWithText (deepXml); },
          nullptr,
          "" },
        { "old XML layout", [&] (const juce::File& f)
          { f.replaceWithText (oldLayout); },
          "EDIT",
          "tempo=100" },
        { "old binary layout", [&] (const juce::File& f)
          { f.replaceWithData (binaryOldLayout.getData(), binaryOldLayout.getDataSize()); },
          "EDIT",
          "tempo=100" },
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = this->file ("load" + juce::String (n++) + ".ostreledit");
        c.write (file);

        auto tree = loadEditFromFile (*engine, file, id);

        if (c.expectedType == nullptr)
        {
            EXPECT_FALSE (tree.isValid());
            continue;
        }

        ASSERT_TRUE (tree.hasType (c.expectedType));
        EXPECT_EQ (tree["projectID"].toString(), "3/4");

        const juce::String expected (c.expectedText);

        if (expected.isEmpty() && tree.hasType ("EDIT"))
        {
            EXPECT_EQ (tree["appVersion"].toString(), engine->getPropertyStorage().getApplicationVersion()) << "a fresh edit tree";
        }
        else if (expected == "old=1")
        {
            EXPECT_EQ (tree["old"].toString(), "1");
        }
        else if (expected == "tempo=100")
        {
            EXPECT_EQ (tree.getChildWithName ("TEMPOSEQUENCE").getChildWithName ("TEMPO")["bpm"].toString().getDoubleValue(), 100.0);
        }
    }
}

TEST_F (EditFileTests, EditsBuiltFromFilesAndTreesGetTheirIdentifierAndFile)
{
    const auto file = this->file ("Built.ostreledit");
    file.replaceWithText ("<EDIT projectID=\"51/77\"><TRACK name=\"A\"/></EDIT>");

    auto fromFile = loadEditFromFile (*engine, file, Edit::forEditing);
    ASSERT_NE (fromFile, nullptr);
    EXPECT_EQ (fromFile->getProjectItemID().getProjectID(), 0) << "read with a null id, so a new one is made";
    EXPECT_TRUE (fromFile->getProjectItemID().isValid());
    EXPECT_EQ (getEditFile (*fromFile), file);

    auto fromState = loadEditFromState (*engine, juce::ValueTree::fromXml ("<EDIT projectID=\"51/77\"/>"), {}, Edit::forEditing);
    ASSERT_NE (fromState, nullptr);
    EXPECT_EQ (fromState->getProjectItemID(), ProjectItemID (0x51, 0x77));
    EXPECT_EQ (loadEditFromState (*engine, {}, {}, Edit::forEditing), nullptr);

    auto empty = createEmptyEdit (*engine, file);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getProjectItemID().getProjectID(), 0);
    EXPECT_EQ (empty->state["projectID"].toString(), empty->getProjectItemID().toString());
    EXPECT_EQ (getEditFile (*empty), file);
}

TEST_F (EditFileTests, TheTemporaryCopySitsBesideTheEditFile)
{
    EXPECT_EQ (EditFileOperations::getTempVersionFile (juce::File ("/a/b/My Song.ostreledit")), juce::File ("/a/b/.tmp_My Song"));
    EXPECT_EQ (EditFileOperations::getTempVersionFile (juce::File ("/a/b/v1.2.ostreledit")), juce::File ("/a/b/.tmp_v1.2"));
    EXPECT_EQ (EditFileOperations::getTempVersionFile (juce::File ("/a/b/NoExtension")), juce::File ("/a/b/.tmp_NoExtension"));
    EXPECT_EQ (EditFileOperations::getTempVersionFile ({}), juce::File());
}

//==============================================================================
TEST_F (EditFileTests, SavingWritesTheTemporaryCopyThenPutsItInPlace)
{
    const auto file = this->file ("My Song.ostreledit");
    const auto tempFile = this->file (".tmp_My Song");
    file.replaceWithText ("old content");

    auto edit = makeEdit (file);
    edit->markAsChanged();

    juce::String seenAtNotice;
    behaviour->onEditFileWritten = [&] (const juce::File& f)
    {
        seenAtNotice = read (f).substring (0, 5) + (tempFile.exists() ? " with copy" : " without copy");
    };

    EditFileOperations ops (*edit);
    EXPECT_TRUE (ops.save (true, false, false));

    EXPECT_EQ (behaviour->filesWritten, juce::Array<juce::File> { file });
    EXPECT_EQ (seenAtNotice, "<?xml without copy") << "the copy was moved onto the edit file before the notice";
    EXPECT_FALSE (tempFile.exists());
    EXPECT_EQ (read (file), renderEditFile (edit->state));
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (ui->questions.isEmpty());
}

TEST_F (EditFileTests, SavingAnUnchangedEditLeavesTheEditFileAlone)
{
    const auto file = this->file ("Unchanged.ostreledit");
    auto edit = makeEdit (file);
    ASSERT_FALSE (edit->hasChangedSinceSaved());

    EditFileOperations ops (*edit);
    const auto before = ops.getTimeOfLastSave();
    juce::Thread::sleep (5);

    EXPECT_TRUE (ops.save (false, false, false));
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (EditFileOperations::getTempVersionFile (file).exists());
    EXPECT_TRUE (behaviour->filesWritten.isEmpty());
    EXPECT_GT (ops.getTimeOfLastSave(), before) << "the temporary copy was still written in full";

    EXPECT_TRUE (ops.save (false, true, false)) << "forced";
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (EditFileTests, TheClosingQuestionSavesDiscardsOrCancels)
{
    struct Case
    {
        int answer;
        bool expectedResult, fileWritten;
    };

    for (auto c : { Case { 1, true, true }, Case { 2, true, false }, Case { 0, false, false } })
    {
        SCOPED_TRACE (c.answer);
        const auto file = this->file ("Closing" + juce::String (c.answer) + ".ostreledit");
        auto edit = makeEdit (file);
        edit->markAsChanged();
        ui->questions.clear();
        ui->yesNoCancelAnswer = c.answer;

        EditFileOperations ops (*edit);
        EXPECT_EQ (ops.save (true, false, true), c.expectedResult);
        EXPECT_EQ (file.existsAsFile(), c.fileWritten);
        EXPECT_FALSE (EditFileOperations::getTempVersionFile (file).exists());
        EXPECT_EQ (ui->questions, juce::StringArray { "Closing Edit|Do you want to save your changes to \"\" before closing it?|Save|Discard changes|" });
        EXPECT_EQ (edit->hasChangedSinceSaved(), ! c.fileWritten);
    }
}

TEST_F (EditFileTests, AFailedTemporaryWriteIsLoggedAskedAboutAndKeepsTheChange)
{
    const auto file = this->file ("Blocked.ostreledit");
    const auto tempFile = EditFileOperations::getTempVersionFile (file);
    file.replaceWithText ("old content");
    ASSERT_TRUE (tempFile.createDirectory()); // nothing can be written there

    auto edit = makeEdit (file);
    edit->markAsChanged();
    EditFileOperations ops (*edit);

    for (bool carryOn : { false, true })
    {
        LogCollector log;
        ui->questions.clear();
        ui->okCancelAnswer = carryOn;

        EXPECT_EQ (ops.save (true, false, false), carryOn);
        EXPECT_EQ (log.lines, juce::StringArray { "*** ERROR: Can't write to edit file: " + tempFile.getFullPathName() });
        EXPECT_EQ (ui->questions, juce::StringArray { "Save edit|Unable to save edit \"\" to file: " + tempFile.getFullPathName() + "|Carry on anyway|" });
    }

    LogCollector log;
    ui->questions.clear();
    EXPECT_FALSE (ops.save (false, false, false));
    EXPECT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (ui->questions.isEmpty()) << "no question without warnOnFailure";

    EXPECT_EQ (read (file), "old content");
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (behaviour->filesWritten.isEmpty());
}

TEST_F (EditFileTests, AFailedMoveLeavesTheEditFileAndTheCopy)
{
    if (! canMakeImmutable (temp.getFolder()))
        GTEST_SKIP() << "the file system can't make files immutable";

    const auto file = this->file ("Kept.ostreledit");
    const auto tempFile = EditFileOperations::getTempVersionFile (file);
    file.replaceWithText ("old content");

    auto edit = makeEdit (file);
    edit->markAsChanged();
    EditFileOperations ops (*edit);

    {
        ImmutableOnSnapshotNotice blocker (EditSnapshot::getEditSnapshot (*engine, edit->getProjectItemID()), tempFile);
        LogCollector log;

        EXPECT_FALSE (ops.save (false, false, false));
        ASSERT_TRUE (blocker.madeImmutable);
        EXPECT_EQ (log.lines, juce::StringArray { "*** ERROR: Can't write to edit file: " + file.getFullPathName() });
    }

    EXPECT_EQ (read (file), "old content");
    EXPECT_TRUE (tempFile.existsAsFile()) << "the new content waits in the copy";
    EXPECT_TRUE (read (tempFile).startsWith ("<?xml"));
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}

TEST_F (EditFileTests, SavingAProjectEditStoresItsNewLength)
{
    engine.reset();
    const auto item = writeProjectEdit (0x10, "Song.ostreledit", "<EDIT><TRACK name=\"A\"/></EDIT>", 1.0);
    makeEngineWithProject ({ item });

    auto edit = loadEditForProjectItem (engine->getProjectManager(), idOf (0x10), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);
    ASSERT_EQ (edit->getProjectItemID(), idOf (0x10));

    auto project = engine->getProjectManager().getProject (projectNumber);
    auto projectItem = engine->getProjectManager().getProjectItem (idOf (0x10));
    ASSERT_NE (projectItem, nullptr);
    EXPECT_EQ (getEditFile (*edit), projectFile.getSiblingFile ("Song.ostreledit"));
    EXPECT_EQ (getEditName (*edit), "Song");

    auto* track = getTracksOfType<AudioTrack> (*edit, true).getFirst();
    ASSERT_NE (track, nullptr);
    ASSERT_NE (track->insertMidiClip (core::TimeRange::between (core::TimePosition(), core::TimePosition::fromSeconds (5.0)), nullptr), nullptr);
    ASSERT_FALSE (project->hasChangedSinceSaved());

    EditFileOperations ops (*edit);
    EXPECT_TRUE (ops.save (false, true, false));
    EXPECT_DOUBLE_EQ (projectItem->getLength(), 5.0);
    EXPECT_TRUE (project->hasChangedSinceSaved()) << "the item's change reached its project";
    EXPECT_TRUE (read (projectFile.getSiblingFile ("Song.ostreledit")).contains ("MIDICLIP"));

    projectItem->setLength (5.0005);
    EXPECT_TRUE (ops.save (false, true, false));
    EXPECT_DOUBLE_EQ (projectItem->getLength(), 5.0005) << "a difference of at most 1 ms is kept";

    // The closing question names the edit by its item.
    ui->yesNoCancelAnswer = 0;
    edit->markAsChanged();
    EXPECT_FALSE (ops.save (false, false, true));
    EXPECT_TRUE (ui->questions[0].contains ("\"Song\""));
}

//==============================================================================
TEST_F (EditFileTests, SaveAsWithoutAProjectAsksBeforeReplacingAFile)
{
    const auto file = this->file ("Own.ostreledit");
    const auto other = this->file ("sub/Other.ostreledit");
    other.create();
    other.replaceWithText ("precious");

    auto edit = makeEdit (file);
    edit->markAsChanged();
    EditFileOperations ops (*edit);

    ui->okCancelAnswer = false;
    EXPECT_FALSE (ops.saveAs (other));
    EXPECT_EQ (ui->questions, juce::StringArray { "Save Edit...|The file \n\n" + other.getFullPathName() + "\n\n already exists. Do you want to overwrite it?|Overwrite|" });
    EXPECT_EQ (read (other), "precious");

    ui->okCancelAnswer = true;
    EXPECT_TRUE (ops.saveAs (other));
    EXPECT_EQ (read (other), renderEditFile (edit->state));
    EXPECT_FALSE (file.exists()) << "the edit's own file is unchanged";
    EXPECT_FALSE (EditFileOperations::getTempVersionFile (file).exists());
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_EQ (behaviour->filesWritten, juce::Array<juce::File> { other });
    EXPECT_EQ (getEditFile (*edit), file) << "later saves still go to the old file";

    // An edit without a file writes the copy beside the chosen file.
    auto unnamed = loadEditFromState (*engine, juce::ValueTree::fromXml ("<EDIT/>"), {}, Edit::forEditing);
    EditFileOperations unnamedOps (*unnamed);
    const auto fresh = this->file ("Fresh.ostreledit");
    EXPECT_TRUE (unnamedOps.saveAs (fresh));
    EXPECT_TRUE (readEditStateFromFile (fresh).hasType ("EDIT"));
    EXPECT_FALSE (EditFileOperations::getTempVersionFile (fresh).exists());
}

TEST_F (EditFileTests, SaveAsToAnotherVolumeCopiesTheReplacementInPlace)
{
    const juce::File otherVolume ("/dev/shm");
    struct stat here
    {
    }, there {};

    if (! otherVolume.isDirectory() || ::stat (temp.getFolder().getFullPathName().toRawUTF8(), &here) != 0 || ::stat (otherVolume.getFullPathName().toRawUTF8(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second volume to save to";

    const auto chosen = otherVolume.getNonexistentChildFile ("zephlan_editfile_test_", ".ostreledit", false);
    chosen.replaceWithText ("old");
    ui->okCancelAnswer = true;

    auto edit = makeEdit (file ("Own.ostreledit"));
    EditFileOperations ops (*edit);
    const bool saved = ops.saveAs (chosen);
    const auto text = read (chosen);
    chosen.deleteFile();

    EXPECT_TRUE (saved);
    EXPECT_EQ (text, renderEditFile (edit->state));
    EXPECT_FALSE (EditFileOperations::getTempVersionFile (file ("Own.ostreledit")).exists());
    EXPECT_EQ (otherVolume.findChildFiles (juce::File::findFiles, false, "zephlan_editfile_test_*").size(), 0) << "no copy left behind";
}

TEST_F (EditFileTests, SaveAsKeepsTheChosenFileWhenItsReplacementCantBePutInPlace)
{
    if (! canMakeImmutable (temp.getFolder()))
        GTEST_SKIP() << "the file system can't make files immutable";

    const auto file = this->file ("Own.ostreledit");
    const auto chosen = this->file ("Chosen.ostreledit");
    chosen.replaceWithText ("precious");

    auto edit = makeEdit (file);
    EditFileOperations ops (*edit);
    ui->okCancelAnswer = true;

    {
        ImmutableOnSnapshotNotice blocker (EditSnapshot::getEditSnapshot (*engine, edit->getProjectItemID()),
                                           EditFileOperations::getTempVersionFile (file));
        LogCollector log;
        ui->questions.clear();
        const bool result = ops.saveAs (chosen);

        ASSERT_TRUE (blocker.madeImmutable);
        EXPECT_TRUE (log.lines.contains ("*** ERROR: Can't write to edit file: " + chosen.getFullPathName()));
        EXPECT_EQ (ui->questions.size(), 2) << "overwrite, then the failure";
        EXPECT_TRUE (result) << "the user chose to carry on";
    }

    EXPECT_EQ (read (chosen), "precious") << "nothing is deleted before its replacement is in place";
    EXPECT_TRUE (behaviour->filesWritten.isEmpty());
}

TEST_F (EditFileTests, SaveAsTheEditsOwnFileIsAPlainSave)
{
    const auto file = this->file ("Same.ostreledit");
    auto edit = makeEdit (file);
    edit->markAsChanged();
    EditFileOperations ops (*edit);

    EXPECT_TRUE (ops.saveAs (file));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (ui->questions.isEmpty());
    EXPECT_EQ (behaviour->filesWritten, juce::Array<juce::File> { file });
}

TEST_F (EditFileTests, SaveAsInAProjectMakesTheEditANewItem)
{
    engine.reset();
    const auto item = writeProjectEdit (0x10, "Song.ostreledit", "<EDIT><TRACK name=\"A\"/></EDIT>", 0.0);
    makeEngineWithProject ({ item });

    auto& manager = engine->getProjectManager();
    auto edit = loadEditForProjectItem (manager, idOf (0x10), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);

    const auto oldFile = projectFile.getSiblingFile ("Song.ostreledit");
    const auto oldTemp = EditFileOperations::getTempVersionFile (oldFile);
    const auto copy = projectFile.getSiblingFile ("Copy.ostreledit");
    const auto oldText = read (oldFile);

    EditFileOperations ops (*edit);
    ASSERT_TRUE (ops.saveTempVersion (true));
    ASSERT_TRUE (oldTemp.existsAsFile());

    EXPECT_TRUE (ops.saveAs (copy));

    auto project = manager.getProject (projectNumber);
    auto newItem = project->getProjectItemAt (0);
    ASSERT_NE (newItem, nullptr);
    EXPECT_NE (newItem->getID(), idOf (0x10));
    EXPECT_EQ (edit->getProjectItemID(), newItem->getID());
    EXPECT_EQ (edit->state["projectID"].toString(), newItem->getID().toString());
    EXPECT_EQ (newItem->getName(), "Copy");
    EXPECT_EQ (newItem->getDescription(), "An edit");
    EXPECT_EQ (newItem->getType(), "edit");
    EXPECT_EQ (newItem->getStoredPath(), "Copy.ostreledit");
    EXPECT_EQ (newItem->getSourceFile(), copy);

    EXPECT_EQ (readEditStateFromFile (copy)["projectID"].toString(), newItem->getID().toString());
    EXPECT_EQ (read (oldFile), oldText);
    EXPECT_FALSE (oldTemp.exists());
    EXPECT_EQ (getEditFile (*edit), copy);
    EXPECT_EQ (behaviour->filesWritten, juce::Array<juce::File> { copy });
}

TEST_F (EditFileTests, SaveAsProposesTheNextNumberedFile)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the file chooser needs a display";

    const auto file = this->file ("Take 3.ostreledit");
    this->file ("Take 4.ostreledit").replaceWithText ("taken");

    auto edit = makeEdit (file);
    EditFileOperations ops (*edit);

    // Drives the chooser's dialog from inside its modal loop.
    struct DialogDriver : public juce::Timer
    {
        static juce::FileBrowserComponent* findBrowser (juce::Component& c)
        {
            if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (&c))
                return b;

            for (auto* child : c.getChildren())
                if (auto* b = findBrowser (*child))
                    return b;

            return nullptr;
        }

        void timerCallback() override
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            {
                auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i));
                auto* browser = box != nullptr ? findBrowser (*box) : nullptr;

                if (browser == nullptr)
                    continue;

                stopTimer();
                title = box->getName();
                proposed = browser->getSelectedFile (0);

                if (nameToChoose.isNotEmpty())
                    browser->setFileName (nameToChoose);

                box->exitModalState (nameToChoose.isNotEmpty() ? 1 : 0);
                return;
            }
        }

        juce::String nameToChoose, title;
        juce::File proposed;
    };

    DialogDriver cancel;
    cancel.startTimer (20);
    EXPECT_FALSE (ops.saveAs());
    EXPECT_EQ (cancel.title, "Save As...");
    EXPECT_EQ (cancel.proposed, this->file ("Take 5.ostreledit"));

    DialogDriver choose;
    choose.nameToChoose = "Chosen.txt";
    choose.startTimer (20);
    EXPECT_TRUE (ops.saveAs());
    EXPECT_TRUE (readEditStateFromFile (this->file ("Chosen.ostreledit")).hasType ("EDIT")) << "the extension is made .ostreledit";
}

//==============================================================================
TEST_F (EditFileTests, TemporaryVersionsAreQueuedInBinaryOnlyForChangedEdits)
{
    const auto file = this->file ("Temp.ostreledit");
    const auto tempFile = EditFileOperations::getTempVersionFile (file);
    auto edit = makeEdit (file);
    EditFileOperations ops (*edit);

    EXPECT_TRUE (ops.saveTempVersion (false));
    ThreadedEditFileWriter::getInstance()->waitUntilQueueEmpty();
    EXPECT_FALSE (tempFile.exists()) << "nothing to write for an unchanged edit";

    edit->markAsChanged();
    edit->state.setProperty ("pending", "yes", nullptr);
    EXPECT_FALSE (ops.saveTempVersion (false));
    ThreadedEditFileWriter::getInstance()->waitUntilQueueEmpty();

    EXPECT_EQ (readEditStateFromFile (tempFile)["pending"].toString(), "yes");
    EXPECT_EQ (juce::parseXML (tempFile), nullptr);
    EXPECT_TRUE (edit->hasChangedSinceSaved()) << "temporary copies leave the flag alone";
    EXPECT_FALSE (file.exists());

    EXPECT_TRUE (ops.saveTempVersion (true));
    EXPECT_TRUE (read (tempFile).startsWith ("<?xml")) << "a forced copy is the full XML";
}
