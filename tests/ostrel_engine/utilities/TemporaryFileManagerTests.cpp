#include "../project/ProjectFiles.h"
#include "EngineTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

#include <set>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    struct LogLines : public juce::Logger
    {
        LogLines() { juce::Logger::setCurrentLogger (this); }
        ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& m) override { lines.add (m); }

        juce::StringArray lines;
    };

    class TemporaryFileManagerTests : public EngineFixture
    {
    protected:
        juce::File cacheFolder() const { return temp.file ("prefs"); }
        juce::File defaultTempFolder() const { return cacheFolder().getChildFile ("Temporary"); }

        /** Stores settings as a previous run would have left them. */
        void storeSettings (const juce::var& tempDirectory, const juce::Array<juce::File>& projects = {})
        {
            TestPropertyStorage storage (cacheFolder());

            if (! tempDirectory.isVoid())
                storage.setProperty (SettingID::tempDirectory, tempDirectory);

            if (! projects.isEmpty())
                storage.setXmlProperty (SettingID::projectList, *projectListFor (projects));
        }

        static std::unique_ptr<Edit> makeEdit (Engine& engine, ProjectItemID id)
        {
            return std::make_unique<Edit> (Edit::Options { engine, juce::ValueTree ("EDIT"), id, Edit::forEditing });
        }

        static juce::File makeFile (const juce::File& f, double daysSinceAccess, int numBytes = 1)
        {
            f.getParentDirectory().createDirectory();
            f.replaceWithData (juce::String::repeatedString ("x", numBytes).toRawUTF8(), (size_t) numBytes);
            f.setLastAccessTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (daysSinceAccess));
            return f;
        }
    };
} // namespace

TEST_F (TemporaryFileManagerTests, FolderIsChosenFromTheSetting)
{
    const auto outside = temp.file ("elsewhere");

    struct Case
    {
        const char* name;
        juce::var setting;
        juce::File expected;
        bool settingKept;
    };

    const std::vector<Case> cases {
        { "no setting", {}, defaultTempFolder(), false },
        { "white space", "   ", defaultTempFolder(), false },
        { "relative", "MyTemp", cacheFolder().getChildFile ("MyTemp"), true },
        { "relative with folders", " a/b ", cacheFolder().getChildFile ("a/b"), true },
        { "absolute", outside.getFullPathName(), outside, true },
        { "relative leading outside", "../outside", defaultTempFolder(), false },
        { "relative leading outside through a folder", "a/../../outside", defaultTempFolder(), false },
        { "the cache folder itself", ".", defaultTempFolder(), false },
        { "cannot be created", "/proc/zephlan-no-such-folder/temp", defaultTempFolder(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        storeSettings (c.setting);

        auto engine = makeEngine();
        auto& manager = engine->getTemporaryFileManager();
        EXPECT_EQ (manager.getTempDirectory(), c.expected);
        EXPECT_EQ (engine->getPropertyStorage().getProperty (SettingID::tempDirectory).toString().isNotEmpty(), c.settingKept);
        engine.reset();

        TestPropertyStorage storage (cacheFolder());
        storage.removeProperty (SettingID::tempDirectory);
    }

    EXPECT_FALSE (temp.getFolder().getChildFile ("outside").exists()) << "nothing is made outside the cache folder";
}

TEST_F (TemporaryFileManagerTests, SetTempDirectoryStoresFoldersInsideTheCacheRelatively)
{
    auto engine = makeEngine();
    auto& manager = engine->getTemporaryFileManager();
    auto& storage = engine->getPropertyStorage();

    EXPECT_TRUE (manager.setTempDirectory (cacheFolder().getChildFile ("sub/Temp")));
    EXPECT_EQ (storage.getProperty (SettingID::tempDirectory).toString(), "sub/Temp");
    EXPECT_EQ (manager.getTempDirectory(), cacheFolder().getChildFile ("sub/Temp"));
    EXPECT_TRUE (manager.getTempDirectory().isDirectory());

    const auto outside = temp.file ("other temp");
    EXPECT_TRUE (manager.setTempDirectory (outside));
    EXPECT_EQ (storage.getProperty (SettingID::tempDirectory).toString(), outside.getFullPathName());
    EXPECT_EQ (manager.getTempDirectory(), outside);

    EXPECT_TRUE (manager.setTempDirectory (defaultTempFolder()));
    EXPECT_TRUE (storage.getProperty (SettingID::tempDirectory).toString().isEmpty());
    EXPECT_EQ (manager.getTempDirectory(), defaultTempFolder());

    // A folder that cannot be made is refused: the default stays current.
    EXPECT_FALSE (manager.setTempDirectory (juce::File ("/proc/zephlan-no-such-folder")));
    EXPECT_EQ (manager.getTempDirectory(), defaultTempFolder());
    EXPECT_TRUE (storage.getProperty (SettingID::tempDirectory).toString().isEmpty());
}

TEST_F (TemporaryFileManagerTests, FileNamesOfAnEdit)
{
    auto engine = makeEngine();
    auto edit = makeEdit (*engine, ProjectItemID (12, 0x1f));
    const auto editFolder = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("edit_c_1f");

    EXPECT_EQ (TemporaryFileManager::freezeFilePrefix (*edit), "freeze_c_1f_");

    // Looking for freeze files does not make the folder.
    EXPECT_TRUE (TemporaryFileManager::frozenDeviceFiles (*edit).isEmpty());
    EXPECT_FALSE (editFolder.exists());

    struct Case
    {
        juce::File made;
        juce::String name;
    };

    const Case cases[] = {
        { TemporaryFileManager::makeClipRenderFile (*edit, 1001, "clip_", 0x1234abcd), "clip_0_1001_1234abcd.wav" },
        { TemporaryFileManager::makeCompRenderFile (*edit, 1002, 0x10), "comp_0_1002_10.wav" },
        { TemporaryFileManager::makeProxyRenderFile (*edit, -1), "proxy_ffffffffffffffff.wav" },
        { TemporaryFileManager::makeCachedRenderFile (*edit, "reverse_", 0), "reverse_0.wav" },
        { TemporaryFileManager::deviceFreezeFile (*edit, "out_3a7f"), "freeze_c_1f_out_3a7f.freeze" },
        { TemporaryFileManager::getFreezeFile (*edit, 12), "trackFreeze_0_12.freeze" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (c.made.getFileName(), c.name);
        EXPECT_EQ (c.made.getParentDirectory(), editFolder);
    }

    EXPECT_TRUE (editFolder.isDirectory()) << "the makers create the edit's folder";

    // The clip item behind the fixed "0_" reads back from the name.
    EXPECT_EQ (TemporaryFileManager::itemIDOfTempFileName (cases[0].made.getFileName()), 1001);

    // Device freeze files.
    for (auto name : { "freeze_c_1f_out_1.freeze", "freeze_c_1f_out_2.freeze", "freeze_c_2_out_1.freeze", "trackFreeze_0_12.freeze" })
        makeFile (editFolder.getChildFile (name), 0);

    editFolder.getChildFile ("freeze_c_1f_folder").createDirectory();

    std::set<juce::String> frozen;

    for (auto& f : TemporaryFileManager::frozenDeviceFiles (*edit))
        frozen.insert (f.getFileName());

    EXPECT_EQ (frozen, (std::set<juce::String> { "freeze_c_1f_out_1.freeze", "freeze_c_1f_out_2.freeze" }));

    EXPECT_EQ (TemporaryFileManager::deviceIDOfFreezeFile (*edit, editFolder.getChildFile ("freeze_c_1f_out_3a7f.freeze")), "out_3a7f");
    EXPECT_EQ (TemporaryFileManager::deviceIDOfFreezeFile (*edit, editFolder.getChildFile ("other.name.freeze")), "other");
}

TEST_F (TemporaryFileManagerTests, NumbersReadFromFileAndFolderNames)
{
    const std::pair<const char*, std::int64_t> fileNames[] = {
        { "clip_0_1001_1234abcd.wav", 1001 },
        { "trackFreeze_0_12.freeze", 12 },
        { "render_-1234567890123.wav", -1234567890123 },
        { "render_0.wav", 0 },
        { "render_abc.wav", 0 },
        { "proxy_ab12.wav", 0 },
        { "proxy_12ab.wav", 12 },
        { "freeze_c_1f_out_1.freeze", 0 },
        { "noseparator.wav", 0 },
        { "clip_", 0 },
        { "clip_-", 0 },
    };

    for (auto [name, expected] : fileNames)
        EXPECT_EQ (TemporaryFileManager::itemIDOfTempFileName (name), expected) << name;

    const std::pair<const char*, ProjectItemID> folderNames[] = {
        { "edit_c_1f", ProjectItemID (12, 0x1f) },
        { "edit_c_1f_old", ProjectItemID (12, 0x1f) },
        { "edit_0_1f", ProjectItemID (0, 0x1f) },
        { "edit_c", ProjectItemID() },
        { "edit_", ProjectItemID() },
        { "edit_zz_1f", ProjectItemID() },
    };

    for (auto [name, expected] : folderNames)
        EXPECT_EQ (TemporaryFileManager::editIDOfTempFolderName (name), expected) << name;
}

TEST_F (TemporaryFileManagerTests, CleanUpDeletesByAgeAndKindAndOnlyWhatTheEngineMade)
{
    const auto projectFile = temp.file ("projects/p.ostrel");
    writeProjectFile (projectFile, 12, itemsAt ({ 0x1f }));
    storeSettings ({}, { projectFile });

    auto engine = makeEngine();
    auto& manager = engine->getTemporaryFileManager();
    const auto dir = manager.getTempDirectory();

    struct Case
    {
        const char* path;
        double daysSinceAccess;
        bool kept;
    };

    const Case cases[] = {
        { "clip_0_5_ab.wav", 2, true },
        { "render_1.wav", 61, false },
        { "freeze_c_1f_out.freeze", 59, true },
        { "temp_new.wav", 0, false },
        { "sub/temp_below.wav", 0, false },
        { "preview_c_1f.ogg", 100, true },
        { "previews/preview_c_20.ogg", 0, false },
        { "preview_.ogg", 100, true },
        { "edit_c_1f/anything.dat", 61, false },
        { "edit_c_1f/.hidden", 61, false },
        { "edit_c_1f/recent.dat", 0, true },
        { "notes.txt", 100, true },
        { "sub/my song.wav", 100, true },
    };

    for (auto& c : cases)
        makeFile (dir.getChildFile (c.path), c.daysSinceAccess);

    dir.getChildFile ("edit_c_20").createDirectory();
    dir.getChildFile ("keep_this_folder").createDirectory();

    // A link to a folder of the user's is not followed.
    const auto userFolder = temp.file ("user");
    makeFile (userFolder.getChildFile ("clip_0_1_1.wav"), 100);
    ASSERT_TRUE (userFolder.createSymbolicLink (dir.getChildFile ("link"), true));

    LogLines log;
    manager.cleanUp();

    EXPECT_TRUE (log.lines.contains ("Cleaning up temp files.."));

    for (auto& c : cases)
        EXPECT_EQ (dir.getChildFile (c.path).exists(), c.kept) << c.path;

    EXPECT_FALSE (dir.getChildFile ("edit_c_20").exists()) << "an empty edit folder goes";
    EXPECT_TRUE (dir.getChildFile ("edit_c_1f").isDirectory());
    EXPECT_TRUE (dir.getChildFile ("keep_this_folder").isDirectory());
    EXPECT_TRUE (userFolder.getChildFile ("clip_0_1_1.wav").exists());
}

TEST_F (TemporaryFileManagerTests, CleanUpDeletesTheOldestWhileMoreThanAThousandFilesRemain)
{
    auto engine = makeEngine();
    auto& manager = engine->getTemporaryFileManager();
    const auto dir = manager.getTempDirectory();

    // 1002 files accessed 2 to 3 days ago; file i is i minutes older than file 0.
    for (int i = 0; i < 1002; ++i)
        makeFile (dir.getChildFile ("clip_0_" + juce::String (i) + "_1.wav"), 2.0 + i / (24.0 * 60.0));

    manager.cleanUp();

    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 1000);
    EXPECT_FALSE (dir.getChildFile ("clip_0_1001_1.wav").exists());
    EXPECT_FALSE (dir.getChildFile ("clip_0_1000_1.wav").exists());
    EXPECT_TRUE (dir.getChildFile ("clip_0_999_1.wav").exists());
}

TEST_F (TemporaryFileManagerTests, SpaceLimitIsAQuarterOfTheFreeSpaceUpTo750MiB)
{
    EXPECT_EQ (TemporaryFileManager::getSpaceLimit (1073741824), 268435456);
    EXPECT_EQ (TemporaryFileManager::getSpaceLimit (1073741827), 268435456);
    EXPECT_EQ (TemporaryFileManager::getSpaceLimit (100LL * 1073741824), 786432000);
    EXPECT_EQ (TemporaryFileManager::getSpaceLimit (0), 0);
}

TEST_F (TemporaryFileManagerTests, FilesAreDueByNameAndAge)
{
    // While space is short a file aged 2 days is due, one of 12 hours is not.
    EXPECT_TRUE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("clip_a.wav"), 2), true));
    EXPECT_FALSE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("clip_b.wav"), 0.5), true));
    EXPECT_FALSE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("clip_c.wav"), 2), false));
    EXPECT_TRUE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("clip_d.wav"), 61), false));
    EXPECT_TRUE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("temp_e.wav"), 0), false));
    EXPECT_FALSE (TemporaryFileManager::isDueForDeletion (makeFile (temp.file ("preview_f.ogg"), 100), true));
}

TEST_F (TemporaryFileManagerTests, OrphanEditFoldersArePurgedWithTheirReason)
{
    const auto projectFile = temp.file ("projects/p.ostrel");
    writeProjectFile (projectFile, 12, itemsAt ({ 0x1f }));
    storeSettings ({}, { projectFile });

    auto engine = makeEngine();
    auto& manager = engine->getTemporaryFileManager();
    const auto dir = manager.getTempDirectory();

    for (auto name : { "edit_c_1f", "edit_0_1f", "edit_63_1", "edit_c_20", "edit_c", "edit_zz_1", "other" })
        makeFile (dir.getChildFile (name).getChildFile ("clip_0_5_1.wav"), 0);

    LogLines log;
    manager.purgeOrphanEditTempFolders (engine->getProjectManager());

    EXPECT_EQ (std::set<juce::String> (log.lines.begin(), log.lines.end()),
               (std::set<juce::String> { "Purging edit folder: edit_0_1f - Invalid project ID",
                                         "Purging edit folder: edit_63_1 - Can't find project",
                                         "Purging edit folder: edit_c_20 - Can't find source media" }));

    for (auto [name, kept] : std::initializer_list<std::pair<const char*, bool>> {
             { "edit_c_1f", true }, { "edit_0_1f", false }, { "edit_63_1", false }, { "edit_c_20", false }, { "edit_c", true }, { "edit_zz_1", true }, { "other", true } })
        EXPECT_EQ (dir.getChildFile (name).exists(), kept) << name;
}

TEST_F (TemporaryFileManagerTests, EditPurgeKeepsProxiesAndNumberedRenders)
{
    auto engine = makeEngine();
    auto edit = makeEdit (*engine, ProjectItemID (12, 0x1f));
    const auto editFolder = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("edit_c_1f");

    TemporaryFileManager::purgeOrphanFreezeAndProxyFiles (*edit);
    EXPECT_FALSE (editFolder.exists()) << "the purge does not make the folder";

    const auto proxy = TemporaryFileManager::makeProxyRenderFile (*edit, 0x77);
    const auto render = makeFile (editFolder.getChildFile ("render_-5512.wav"), 0);
    const auto other = makeFile (editFolder.getChildFile ("notes_1.txt"), 0);
    makeFile (proxy, 100);

    TemporaryFileManager::purgeOrphanFreezeAndProxyFiles (*edit);

    EXPECT_TRUE (proxy.exists());
    EXPECT_TRUE (render.exists()) << "a non-zero hash reads as an item number and is kept";
    EXPECT_TRUE (other.exists());
}

TEST_F (TemporaryFileManagerTests, EditPurgeDeletesTheRendersAndFreezeFilesNothingUses)
{
    auto engine = makeEngine();
    const auto source = temp.file ("media/take.wav");
    const auto editFolder = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("edit_c_1f");
    const auto usedRender = editFolder.getChildFile ("render_used.wav");

    // An audio clip inside a folder, one playing a "render_" file, a MIDI clip; an audio track
    // 12, a folder 14.
    auto state = juce::ValueTree::fromXml ("<EDIT><TEMPOTRACK/>"
                                           "<TRACK id='12'><AUDIOCLIP id='1003' source='" + usedRender.getFullPathName() + "' start='0' length='1'/></TRACK>"
                                           "<FOLDERTRACK id='14'><TRACK id='15'>"
                                           "  <AUDIOCLIP id='1001' source='" + source.getFullPathName() + "' start='0' length='1'/>"
                                           "  <MIDICLIP id='1002' start='2' length='1'/></TRACK></FOLDERTRACK></EDIT>");
    Edit edit (Edit::Options { *engine, state, ProjectItemID (12, 0x1f), Edit::forEditing });

    auto* audioClip = dynamic_cast<AudioClipBase*> (findClipForID (edit, EditItemID::fromRawID (1001)));
    ASSERT_NE (audioClip, nullptr);
    const auto clipProxy = audioClip->getProxyFile().getFile();

    const struct
    {
        const char* name;
        bool kept;
    } files[] = {
        { "clip_0_1001_abc.wav", false },       // a render the audio clip does not play
        { "comp_0_999_5.wav", false },          // the clip is gone
        { "clip_0_1002_5.wav", true },          // a MIDI clip keeps its renders
        { "trackFreeze_0_12.freeze", false },   // an audio track that is not frozen on its own
        { "trackFreeze_0_14.freeze", true },    // not an audio track
        { "trackFreeze_0_77.freeze", true },    // no such track
        { "proxy_5.wav", true },
        { "render_unused.wav", false },         // reads as 0: no clip uses it
        { "render_used.wav", true },            // reads as 0, but a clip plays it
        { "render_-4417.wav", true },           // a hash reads as an item number
    };

    for (auto& f : files)
        makeFile (editFolder.getChildFile (f.name), 0);

    makeFile (clipProxy, 0);

    TemporaryFileManager::purgeOrphanFreezeAndProxyFiles (edit);

    for (auto& f : files)
        EXPECT_EQ (editFolder.getChildFile (f.name).exists(), f.kept) << f.name;

    EXPECT_TRUE (clipProxy.exists()) << "the render the audio clip plays stays";
}
