#include "RenderTestSupport.h"

#include "../../project/ProjectFiles.h"

#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <unistd.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** Read-only files and folders don't stop the superuser. */
    bool canTestReadOnlyFiles() { return geteuid() != 0; }

    class RendererTests : public EngineFixture
    {
    protected:
        static constexpr int projectNumber = 0x51;

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            zephlan::test::runMessageLoopFor (20);
            EngineFixture::TearDown();
        }

        /** The engine, optionally listing a project file of the number above. */
        void makeEngine (bool withProject)
        {
            const auto prefs = temp.file ("prefs");

            if (withProject)
            {
                writeProjectFile (projectFile(), projectNumber, {});
                TestPropertyStorage storage (prefs);
                storage.setXmlProperty (SettingID::projectList, *projectListFor ({ projectFile() }));
            }

            auto behaviour = std::make_unique<TaskRunningUIBehaviour>();
            ui = behaviour.get();
            engine = std::make_unique<Engine> (std::make_unique<IsolatedPropertyStorage> (prefs, temp.file ("cache")),
                                               std::move (behaviour),
                                               std::make_unique<TestEngineBehaviour>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TailPlugin>>());
        }

        void loadEdit (const juce::String& xml, ProjectItemID id = {})
        {
            edit = std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree::fromXml (xml), id, Edit::forEditing, nullptr });
        }

        juce::File projectFile() const { return temp.file ("project/project.ostrel"); }

        /** Parameters for the first track, rendering one second into the file. */
        Renderer::Parameters firstTrackTo (const juce::File& file)
        {
            Renderer::Parameters p (*edit);
            p.tracksToRender.setBit (0);
            p.destinationFile = file;
            p.audioFormat = engine->getAudioFileFormatManager().getWavFormat();
            p.timeRange = ostrel::core::TimeRange::between ({}, ostrel::core::TimePosition::fromSeconds (1.0));
            return p;
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
        TaskRunningUIBehaviour* ui = nullptr;
    };
} // namespace

//==============================================================================
TEST_F (RendererTests, ANewRecordHoldsTheDefaults)
{
    makeEngine (false);
    loadEdit ("<EDIT><TRACK/></EDIT>");

    const Renderer::Parameters p (*edit);
    EXPECT_EQ (&p.engine, engine.get());
    EXPECT_EQ (p.edit, edit.get());
    EXPECT_TRUE (p.tracksToRender.isZero());
    EXPECT_TRUE (p.clipsToRender.isEmpty());
    EXPECT_EQ (p.destinationFile, juce::File());
    EXPECT_EQ (p.audioFormat, nullptr);
    EXPECT_EQ (p.bitDepth, 16);
    EXPECT_EQ (p.blockSize, 512);
    EXPECT_DOUBLE_EQ (p.sampleRate, 44100.0);
    EXPECT_TRUE (p.timeRange.isEmpty());
    EXPECT_DOUBLE_EQ (p.tailAllowance, 0.0);

    for (auto flag : { p.renderAsMidi, p.trimSilence, p.normalise, p.normaliseByRms, p.forceMono, p.includeMasterPlugins, p.renderInRealTime, p.dither, p.renderTracksSeparately })
        EXPECT_FALSE (flag);

    for (auto flag : { p.allowMono, p.includePlugins, p.requireAudio })
        EXPECT_TRUE (flag);

    EXPECT_EQ (p.quality, 0);
    EXPECT_EQ (p.projectItemCategory, 0);
    EXPECT_EQ (p.normaliseLevelDb, 0.0f);
    EXPECT_EQ (p.resultPeak + p.resultRms + p.resultLength, 0.0f);

    // Metadata keys compare without regard to case.
    auto copy = p;
    copy.metadata.set ("Artist", "x");
    EXPECT_EQ (copy.metadata["ARTIST"], "x");
}

TEST_F (RendererTests, RefusesWithoutATrackOrAWritableFileBeforeMakingATask)
{
    makeEngine (false);
    loadEdit ("<EDIT><TRACK/></EDIT>");
    RenderSpy spy;

    auto noTracks = firstTrackTo (temp.file ("out.wav"));
    noTracks.tracksToRender.clear();

    auto folder = firstTrackTo (temp.getFolder());
    auto unnamed = firstTrackTo ({});

    auto readOnly = firstTrackTo (temp.file ("locked/out.wav"));
    readOnly.destinationFile.getParentDirectory().createDirectory();
    readOnly.destinationFile.getParentDirectory().setReadOnly (true);

    for (auto* p : { &noTracks, &folder, &unnamed, &readOnly })
    {
        if (p != &readOnly || canTestReadOnlyFiles())
        {
            EXPECT_EQ (Renderer::renderToFile ("r", *p), juce::File());
        }
    }

    readOnly.destinationFile.getParentDirectory().setReadOnly (false);

    EXPECT_TRUE (spy.calls.empty());
    EXPECT_EQ (ui->tasksRun, 0);
    EXPECT_TRUE (ui->messages.isEmpty());
}

TEST_F (RendererTests, ATaskThatWritesTheFileReturnsItWithItsResults)
{
    makeEngine (false);
    loadEdit ("<EDIT><TRACK/></EDIT>");
    RenderSpy spy;
    spy.level = 0.5f;

    auto p = firstTrackTo (temp.file ("out.wav"));
    const auto file = Renderer::renderToFile ("Rendering", p);

    EXPECT_EQ (file, temp.file ("out.wav"));
    EXPECT_TRUE (file.existsAsFile());
    ASSERT_EQ (spy.calls.size(), 1u);
    EXPECT_EQ (spy.calls[0].description, "Rendering");
    EXPECT_EQ (ui->tasksRun, 1);
    EXPECT_FLOAT_EQ (p.resultPeak, 0.5f);
    EXPECT_NEAR (p.resultLength, 1.0f, 1.0e-3f);

    std::unique_ptr<juce::AudioFormatReader> reader (engine->getAudioFileFormatManager().getReadFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 44100);
}

TEST_F (RendererTests, ErrorsOfTheTaskAreShownAndLeaveNoFile)
{
    makeEngine (false);
    loadEdit ("<EDIT><TRACK/></EDIT>");

    {
        // A file written despite an error is deleted.
        RenderSpy spy;
        spy.error = "The rendered section was completely silent - no file was produced";
        auto p = firstTrackTo (temp.file ("a.wav"));
        EXPECT_EQ (Renderer::renderToFile ("r", p), juce::File());
        EXPECT_FALSE (temp.file ("a.wav").exists());
        EXPECT_EQ (ui->messages, juce::StringArray { spy.error });
    }

    {
        // No task at all.
        ui->messages.clear();
        RenderSpy spy;
        spy.makeTasks = false;
        auto p = firstTrackTo (temp.file ("b.wav"));
        EXPECT_EQ (Renderer::renderToFile ("r", p), juce::File());
        EXPECT_EQ (ui->messages, juce::StringArray { "Couldn't render, as the selected region was empty" });
    }

    {
        // Until the engine builds playback graphs, the default task explains why nothing came.
        ui->messages.clear();
        auto p = firstTrackTo (temp.file ("c.wav"));
        EXPECT_EQ (Renderer::renderToFile ("r", p), juce::File());
        EXPECT_FALSE (temp.file ("c.wav").exists());
        EXPECT_EQ (ui->messages, juce::StringArray { Renderer::noPlaybackGraphError });
    }

    {
        // An error of a task that stopped early and left no file is not shown.
        ui->messages.clear();
        RenderSpy spy;
        spy.writeNothing = true;
        spy.error = "Didn't find any audio to render";
        auto p = firstTrackTo (temp.file ("d.wav"));
        EXPECT_EQ (Renderer::renderToFile ("r", p), juce::File());
        EXPECT_TRUE (ui->messages.isEmpty());
    }
}

TEST_F (RendererTests, ARenderJoinsTheEditsProjectWhenThereIsOne)
{
    makeEngine (true);
    RenderSpy spy;

    // An edit outside any project gets nothing, without rendering.
    loadEdit ("<EDIT><TRACK/></EDIT>");
    auto p = firstTrackTo (temp.file ("none.wav"));
    EXPECT_EQ (Renderer::renderToProjectItem ("r", p, 7), nullptr);
    EXPECT_TRUE (spy.calls.empty());

    loadEdit ("<EDIT><TRACK/></EDIT>", ProjectItemID (projectNumber, 0x20));
    auto q = firstTrackTo (temp.file ("Frozen Bits.wav"));
    auto item = Renderer::renderToProjectItem ("r", q, static_cast<int> (ProjectItem::Category::frozen));

    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getType(), "wave");
    EXPECT_EQ (item->getName(), "Frozen Bits");
    EXPECT_EQ (item->getCategory(), ProjectItem::Category::frozen);
    EXPECT_TRUE (item->getDescription().startsWith ("Rendered from edit \"" + edit->getName() + "\" On ")) << item->getDescription();
    EXPECT_EQ (engine->getProjectManager().getProject (projectNumber)->getProjectItemAt (0), item) << "put first";
}

TEST_F (RendererTests, AReadOnlyProjectRefusesTheRender)
{
    if (! canTestReadOnlyFiles())
        GTEST_SKIP() << "read-only files can't be made for the superuser";

    makeEngine (true);
    projectFile().setReadOnly (true);
    RenderSpy spy;

    loadEdit ("<EDIT><TRACK/></EDIT>", ProjectItemID (projectNumber, 0x20));
    auto p = firstTrackTo (temp.file ("x.wav"));
    EXPECT_EQ (Renderer::renderToProjectItem ("r", p, 7), nullptr);
    EXPECT_TRUE (spy.calls.empty());
    EXPECT_EQ (ui->messages, juce::StringArray { "Couldn't add the new file to the project (because this project is read-only)" });

    projectFile().setReadOnly (false);
}

TEST_F (RendererTests, TheEndAllowanceIsTheLongestFiniteTailOfTheListedTracks)
{
    makeEngine (false);
    loadEdit ("<EDIT>"
              "<TRACK id='1100' name='a'><PLUGIN type='tailPlugin' tail='1.5'/><PLUGIN type='tailPlugin' tail='inf'/></TRACK>"
              "<TRACK id='1101' name='b'><PLUGIN type='tailPlugin' tail='4'/></TRACK>"
              "<FOLDERTRACK id='1102' name='f'><TRACK id='1103' name='c'><PLUGIN type='tailPlugin' tail='2.5'/></TRACK></FOLDERTRACK>"
              "</EDIT>");

    EXPECT_DOUBLE_EQ (getTrackEndAllowance (*edit, { EditItemID::fromRawID (1100) }).inSeconds(), 1.5);
    EXPECT_DOUBLE_EQ (getTrackEndAllowance (*edit, { EditItemID::fromRawID (1100), EditItemID::fromRawID (1103) }).inSeconds(), 2.5);
    EXPECT_DOUBLE_EQ (getTrackEndAllowance (*edit, { EditItemID::fromRawID (1101), EditItemID::fromRawID (1103) }).inSeconds(), 4.0);
    EXPECT_DOUBLE_EQ (getTrackEndAllowance (*edit, {}).inSeconds(), 0.0);
}
