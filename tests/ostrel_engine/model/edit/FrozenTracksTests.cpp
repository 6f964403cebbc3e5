#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class FrozenTracksTests : public TracksFixture
    {
    protected:
        WaveOutputDevice& addSpeakers()
        {
            auto& dm = engine->getDeviceManager();
            auto* speakers = dm.waveOutputs.add (new WaveOutputDevice (*engine, { "Speakers", { { 0, juce::AudioChannelSet::left }, { 1, juce::AudioChannelSet::right } }, true }));
            dm.defaultWaveOutID = speakers->getDeviceID();
            return *speakers;
        }

        static juce::File makeFreezeFile (const Edit& edit, const juce::String& deviceID)
        {
            auto f = TemporaryFileManager::deviceFreezeFile (edit, deviceID);
            EXPECT_TRUE (f.replaceWithText ("frozen audio"));
            return f;
        }

        static bool isGroupFrozen (const Edit& edit, const juce::String& name)
        {
            return track (edit, name)->isFrozen (Track::FreezeKind::group);
        }
    };

    const char* frozenTrack = "<EDIT><TEMPOTRACK/><TRACK name='a' frozen='1'><MIDICLIP id='5001' start='0' length='10'/></TRACK>"
                              "<TRACK name='b'/></EDIT>";
} // namespace

TEST_F (FrozenTracksTests, LoadingKeepsTheFreezeOnlyWhileEveryFileHasItsDevice)
{
    auto& speakers = addSpeakers();

    juce::File freezeFile;
    {
        // No freeze file: the frozen track is unfrozen at load.
        auto edit = loadEdit (frozenTrack);
        EXPECT_FALSE (isGroupFrozen (*edit, "a"));
        freezeFile = makeFreezeFile (*edit, speakers.getDeviceID());
    }

    {
        // The file of an existing device: the freeze stays, the file too.
        auto edit = loadEdit (frozenTrack);
        EXPECT_TRUE (isGroupFrozen (*edit, "a"));
        EXPECT_TRUE (freezeFile.existsAsFile());
        EXPECT_FALSE (edit->getUndoManager().canUndo());
    }

    {
        // A file of a device that is gone makes the whole freeze stale.
        auto edit = loadEdit (frozenTrack);
        auto gone = makeFreezeFile (*edit, "out_gone");
        auto reloaded = loadEdit (frozenTrack);
        EXPECT_FALSE (isGroupFrozen (*reloaded, "a"));
        EXPECT_FALSE (gone.existsAsFile());
        EXPECT_FALSE (freezeFile.existsAsFile());
    }

    {
        // Freeze files but no frozen track: the files go.
        auto edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/></EDIT>");
        auto f = makeFreezeFile (*edit, speakers.getDeviceID());
        auto reloaded = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/></EDIT>");
        EXPECT_FALSE (f.existsAsFile());
    }
}

TEST_F (FrozenTracksTests, UpdatingWithoutAnOutputDeviceOnlyDeletesTheOldFiles)
{
    auto edit = loadEdit (frozenTrack);
    track (*edit, "a")->state.setProperty ("frozen", true, nullptr);
    auto oldFile = makeFreezeFile (*edit, "out_1234");

    {
        // Nothing at all while a render of the edit runs.
        const Edit::RenderGuard guard (*edit, false);
        edit->updateFrozenTracks();
        EXPECT_TRUE (oldFile.existsAsFile());
    }

    edit->updateFrozenTracks();
    EXPECT_FALSE (oldFile.existsAsFile());
    EXPECT_TRUE (isGroupFrozen (*edit, "a"));
    EXPECT_FALSE (edit->isRendering());
}

TEST_F (FrozenTracksTests, UpdatingSwitchesTheSoloOfRenderedTracksOff)
{
    addSpeakers();
    auto edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a' solo='1'><MIDICLIP id='5001' start='0' length='10'/></TRACK>"
                          "<TRACK name='m' solo='1' mute='1'><MIDICLIP id='5002' start='0' length='10'/></TRACK></EDIT>");

    for (auto name : { "a", "m" })
        track (*edit, name)->state.setProperty ("frozen", true, nullptr);

    edit->updateFrozenTracks();

    EXPECT_FALSE (track (*edit, "a")->isSolo (false)) << "rendered for the speakers";
    EXPECT_TRUE (track (*edit, "m")->isSolo (false)) << "a muted track is not rendered";

    // An edit outside any project gets no freeze file, so its frozen tracks are unfrozen.
    EXPECT_FALSE (isGroupFrozen (*edit, "a"));
    EXPECT_TRUE (TemporaryFileManager::frozenDeviceFiles (*edit).isEmpty());
}
