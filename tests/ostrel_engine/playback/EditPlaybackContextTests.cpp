#include "../model/tracks/AudioTrackTestSupport.h"

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class EditPlaybackContextTests : public AudioTrackFixture
    {
    protected:
        std::unique_ptr<Edit> loadEditInRole (Edit::EditRole role)
        {
            auto state = juce::ValueTree::fromXml ("<EDIT><TEMPOTRACK/><TRACK/><TRACK/></EDIT>");
            return std::make_unique<Edit> (Edit::Options { *engine, state, {}, role });
        }
    };
} // namespace

TEST_F (EditPlaybackContextTests, ThePlayHeadStartsAtTheTransportsPosition)
{
    edit = loadEditInRole (Edit::forEditing);
    auto& transport = edit->getTransport();
    transport.setPosition (ostrel::core::TimePosition::fromSeconds (2.5));
    transport.ensureContextAllocated();

    auto* context = transport.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);
    ASSERT_NE (context->getPlayHead(), nullptr);
    EXPECT_EQ (context->getSampleRate(), 44100.0) << "no audio device is open";
    EXPECT_EQ (context->getPlayHead()->getPosition(), 110250);
    EXPECT_EQ (context->getAudibleTimelineTime(), ostrel::core::TimePosition::fromSeconds (2.5));

    transport.ensureContextAllocated();
    EXPECT_EQ (transport.getCurrentPlaybackContext(), context) << "an existing context is kept";
}

TEST_F (EditPlaybackContextTests, AnEditThatMustNotPlayGetsNoContextAndNoPlayHead)
{
    edit = loadEditInRole (Edit::noPlayback);
    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    EXPECT_EQ (transport.getCurrentPlaybackContext(), nullptr);

    EditPlaybackContext context (transport);
    EXPECT_EQ (context.getPlayHead(), nullptr);
    EXPECT_EQ (context.getSampleRate(), 0.0);
    EXPECT_FALSE (context.getAudibleTimelineTime().has_value());
    EXPECT_FALSE (context.getLoopTimes().has_value());
}

TEST_F (EditPlaybackContextTests, InputsAreFoundByDeviceWaveInputsFirst)
{
    edit = loadEditInRole (Edit::forEditing);
    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    auto& context = *transport.getCurrentPlaybackContext();

    auto& trackAudio = audioTrack (0)->getWaveInputDevice();
    auto* asMidi = context.midiInputs.add (new TestInputInstance (trackAudio, context));
    EXPECT_EQ (context.getInputFor (&trackAudio), asMidi);

    auto* asWave = context.waveInputs.add (new TestInputInstance (trackAudio, context));
    EXPECT_EQ (context.getInputFor (&trackAudio), asWave);
    EXPECT_EQ (context.getAllInputs(), (juce::Array<InputDeviceInstance*> { asWave, asMidi }));

    EXPECT_EQ (context.getInputFor (&audioTrack (1)->getWaveInputDevice()), nullptr);
}
