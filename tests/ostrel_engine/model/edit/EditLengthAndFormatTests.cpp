#include "EditServicesTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using EditLengthAndFormatTests = EditServicesFixture;
} // namespace

TEST_F (EditLengthAndFormatTests, TheLengthIsTheLatestClipEndAndFollowsAMovedClip)
{
    loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='Top'><MIDICLIP name='early' start='1' length='2'/></TRACK>"
              "<FOLDERTRACK><TRACK><MIDICLIP name='late' start='4' length='3'/></TRACK></FOLDERTRACK></EDIT>");

    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 7.0) << "the clip inside the folder ends last";

    auto late = findNamed (edit->state, "late");
    late.setProperty ("start", 10.0, nullptr);
    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 13.0);

    // The cached length stays until a change empties it.
    edit->cachedLength = core::TimeDuration::fromSeconds (99.0);
    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 99.0);
    late.getParent().removeChild (late, nullptr);
    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 3.0);
}

TEST_F (EditLengthAndFormatTests, AnEditWithoutClipsHasNoLength)
{
    loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 0.0);
}

TEST_F (EditLengthAndFormatTests, TheTimecodeFormatIsWrittenWhenNeededAndAlwaysRefreshesSelections)
{
    loadEdit ("<EDIT><TEMPOTRACK/><TRACK><PLUGIN type='vst' name='ext'/></TRACK></EDIT>");
    edit->state.removeProperty ("timecodeFormat", nullptr);

    SelectionManager plain (*engine), holdingExternal (*engine), otherEdit (*engine);
    plain.setEdit (edit.get());
    holdingExternal.setEdit (edit.get());

    auto* external = dynamic_cast<ExternalPlugin*> (getAllPlugins (*edit, false).getFirst().get());
    ASSERT_NE (external, nullptr);
    holdingExternal.select (external);

    const auto counts = [&]
    { return juce::Array<int> { plain.getChangeCount(), holdingExternal.getChangeCount(), otherEdit.getChangeCount() }; };

    const struct
    {
        int type;
        const char* text;
    } formats[] = { { 0, "seconds" }, { 1, "beats" }, { 2, "fps24" }, { 3, "fps25" }, { 4, "fps30" }, { 9, "seconds" } };

    for (auto& f : formats)
    {
        const auto before = counts();
        edit->setTimecodeFormat (TimecodeDisplayFormat { f.type });
        EXPECT_EQ (edit->state.getProperty ("timecodeFormat").toString(), f.text) << f.type;
        EXPECT_EQ (counts(), (juce::Array<int> { before[0] + 1, before[1], before[2] })) << f.type;
    }

    // The same format again writes nothing (no undoable or other change reaches the tree) but
    // still refreshes.
    struct PropertyCounter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
        {
            if (p == juce::Identifier ("timecodeFormat"))
                ++writes;
        }

        int writes = 0;
    } writes;

    edit->setTimecodeFormat (TimecodeDisplayFormat { 4 });
    edit->state.addListener (&writes);
    const auto before = counts();
    edit->setTimecodeFormat (TimecodeDisplayFormat { 4 });
    edit->state.removeListener (&writes);

    EXPECT_EQ (writes.writes, 0);
    EXPECT_EQ (counts()[0], before[0] + 1);
}

TEST_F (EditLengthAndFormatTests, AuxBusNamesAreCutTo20CharactersAndOnlyTheirElementIsUndoable)
{
    loadEdit ("<EDIT><TEMPOTRACK/></EDIT>");
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    EXPECT_EQ (edit->getAuxBusName (3), "");
    edit->setAuxBusName (3, "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ (edit->getAuxBusName (3), "abcdefghijklmnopqrst");

    auto names = edit->state.getChildWithName ("AUXBUSNAMES");
    ASSERT_TRUE (names.isValid());
    EXPECT_EQ (names.getNumChildren(), 1);
    EXPECT_EQ ((int) names.getChild (0).getProperty ("bus"), 3);

    // The same 20 characters again change nothing; another bus gets an element of its own.
    edit->setAuxBusName (3, "abcdefghijklmnopqrst");
    edit->setAuxBusName (1, "Drums");
    EXPECT_EQ (names.getNumChildren(), 2);
    EXPECT_EQ (edit->getAuxBusName (1), "Drums");

    // An empty name removes the element; the list stays.
    edit->setAuxBusName (3, {});
    EXPECT_EQ (edit->getAuxBusName (3), "");
    EXPECT_EQ (names.getNumChildren(), 1);

    // Undoing takes away the list, not the single names.
    ASSERT_TRUE (um.undo());
    EXPECT_FALSE (edit->state.getChildWithName ("AUXBUSNAMES").isValid());
    EXPECT_FALSE (um.canUndo());
}

TEST_F (EditLengthAndFormatTests, MasterVolumeAndPanAreSetThroughTheirParameters)
{
    loadEdit ("<EDIT><TEMPOTRACK/></EDIT>");
    auto* master = edit->getMasterVolumePlugin();
    ASSERT_NE (master, nullptr);

    edit->setMasterVolume (0.25f);
    edit->setMasterPan (-0.5f);

    EXPECT_FLOAT_EQ (master->volParam->getCurrentValue(), 0.25f);
    EXPECT_FLOAT_EQ (master->panParam->getCurrentValue(), -0.5f);
    EXPECT_FLOAT_EQ (master->volume.get(), 0.25f);
    EXPECT_FLOAT_EQ (master->pan.get(), -0.5f);
    EXPECT_FLOAT_EQ ((float) master->state.getProperty ("pan"), -0.5f);

    // Values outside the parameter's range are limited to it.
    edit->setMasterPan (3.0f);
    EXPECT_FLOAT_EQ (master->pan.get(), 1.0f);
}

//==============================================================================
TEST_F (EditLengthAndFormatTests, AnOldEditsOpeningTempoAndTimeSignatureAreTakenOver)
{
    const struct
    {
        const char* element;
        double bpm;
        int numerator, denominator;
        bool triplets;
    } cases[] = {
        { "<TIMECODETYPE bpm='90' timeSignature='3/4'/>", 90.0, 3, 4, false },
        { "<TIMECODETYPE bpm='60' timeSignature='2/2'><SECTION bpm='140' timeSignature='6/8' triplets='yes'/></TIMECODETYPE>", 140.0, 6, 8, true },
        { "<TIMECODETYPE bpm='500'/>", 300.0, 4, 4, false },
        { "<TIMECODETYPE timeSignature='nonsense' triplets='no'/>", 120.0, 4, 4, false },
    };

    for (auto& c : cases)
    {
        loadEdit (juce::String ("<EDIT>") + c.element + "</EDIT>");

        EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->bpm.get(), c.bpm) << c.element;
        EXPECT_EQ (edit->tempoSequence.getTimeSig (0)->numerator.get(), c.numerator) << c.element;
        EXPECT_EQ (edit->tempoSequence.getTimeSig (0)->denominator.get(), c.denominator) << c.element;
        EXPECT_EQ (edit->tempoSequence.getTimeSig (0)->triplets.get(), c.triplets) << c.element;
        EXPECT_FALSE (edit->state.getChildWithName ("TIMECODETYPE").isValid()) << c.element;
    }
}

TEST_F (EditLengthAndFormatTests, AnEditWithATempoSequenceIgnoresAnOldTimecodeElement)
{
    loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='100' curve='1'/><TIMESIG numerator='5' denominator='4'/></TEMPOSEQUENCE>"
              "<TIMECODETYPE bpm='90' timeSignature='3/4'/></EDIT>");

    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->bpm.get(), 100.0);
    EXPECT_EQ (edit->tempoSequence.getTimeSig (0)->numerator.get(), 5);
    EXPECT_TRUE (edit->state.getChildWithName ("TIMECODETYPE").isValid());
}

TEST_F (EditLengthAndFormatTests, AnOldVideoFileIsKeptUnconvertedWithoutAProjectOrAFile)
{
    const auto video = temp.file ("clip.mov");
    ASSERT_TRUE (video.replaceWithText ("not really a film"));

    // No project: nothing converted, the old property stays.
    loadEdit ("<EDIT><VIDEO videoFile='" + video.getFullPathName() + "'/></EDIT>", ProjectItemID (0x77, 1));
    EXPECT_FALSE (edit->state.getChildWithName ("VIDEO").hasProperty ("videoSource"));
    EXPECT_EQ (edit->state.getChildWithName ("VIDEO").getProperty ("videoFile").toString(), video.getFullPathName());

    // A missing file, a folder and a relative path are left alone too.
    temp.file ("films").createDirectory();

    for (auto path : { temp.file ("missing.mov").getFullPathName(), temp.file ("films").getFullPathName(), juce::String ("clip.mov") })
    {
        loadEdit ("<EDIT><VIDEO videoFile='" + path + "'/></EDIT>", ProjectItemID (0x77, 1));
        EXPECT_FALSE (edit->state.getChildWithName ("VIDEO").hasProperty ("videoSource")) << path;
    }
}
