#include "../tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    TimePosition seconds (double s) { return TimePosition::fromSeconds (s); }
    TimeRange range (double start, double end) { return TimeRange::between (seconds (start), seconds (end)); }

    TimeRange timeRangeOf (const RecordingParameters& p)
    {
        const auto* r = std::get_if<TimeRange> (&p.punchRange.range);
        return r != nullptr ? *r : TimeRange();
    }

    /** An input whose preparation the test scripts: it hands back the given errors, or one
        context per call, and remembers what it was asked and given. */
    struct ScriptedInputInstance : public TestInputInstance
    {
        using TestInputInstance::TestInputInstance;

        struct Context : public RecordingContext
        {
        };

        std::vector<RecordingContextOrError> prepareToRecord (RecordingParameters p) override
        {
            prepared.push_back (p);
            std::vector<RecordingContextOrError> result;
            result.emplace_back (std::make_unique<Context>());

            for (auto& e : errors)
                result.emplace_back (e);

            return result;
        }

        std::vector<std::unique_ptr<RecordingContext>> startRecording (std::vector<std::unique_ptr<RecordingContext>> contexts) override
        {
            numStarted += (int) contexts.size();
            contexts.clear();
            return contexts;
        }

        juce::StringArray errors;
        std::vector<RecordingParameters> prepared;
        int numStarted = 0;
    };

    class RecordRangeTests : public AudioTrackFixture
    {
    protected:
        void SetUp() override
        {
            AudioTrackFixture::SetUp();
            edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/><TRACK/></EDIT>");
            edit->getTransport().ensureContextAllocated();
        }

        TransportControl& transport() { return edit->getTransport(); }
        EditPlaybackContext& context() { return *transport().getCurrentPlaybackContext(); }
        ostrel::graph::PlayHead& playHead() { return *context().getPlayHead(); }
        int64_t samples (double s) { return (int64_t) std::llround (s * context().getSampleRate()); }

        /** An instance of the first track's own audio input, added to the context's wave inputs. */
        ScriptedInputInstance& addWaveInstance()
        {
            auto& device = audioTrack (0)->getWaveInputDevice();
            return *static_cast<ScriptedInputInstance*> (context().waveInputs.add (new ScriptedInputInstance (device, context())));
        }

        void punchBetweenLoopPoints (double a, double b)
        {
            edit->recordingPunchInOut = true;
            transport().state.setProperty ("loopPoint1", a, nullptr);
            transport().state.setProperty ("loopPoint2", b, nullptr);
        }
    };
} // namespace

//==============================================================================
TEST_F (RecordRangeTests, WithoutPunchOrLoopTheRangeRunsFromTheRecordStartTo48Hours)
{
    const auto params = createPrepareToRecordParams (context(), seconds (1.0), seconds (2.0));
    EXPECT_EQ (timeRangeOf (params), range (2.0, 172800.0));
    EXPECT_TRUE (params.targets.isEmpty());
}

TEST_F (RecordRangeTests, PunchingInAndOutRecordsBetweenTheLoopPointsWithHalfASecondOfPreRoll)
{
    struct Case
    {
        double current, recordStart;
        TimeRange expected;
        const char* why;
    };

    for (const auto& c : { Case { 0.0, 0.0, range (3.5, 8.0), "punch-out ahead" },
                           Case { 0.0, 5.0, range (5.0, 8.0), "a later record start wins over the pre-roll" },
                           Case { 7.6, 0.0, range (3.5, 172800.0), "within half a second of the punch-out" },
                           Case { 7.5, 0.0, range (3.5, 172800.0), "exactly half a second before the punch-out" },
                           Case { 9.0, 0.0, range (3.5, 172800.0), "past the punch-out" } })
    {
        punchBetweenLoopPoints (8.0, 4.0); // the loop points in either order
        EXPECT_EQ (timeRangeOf (createPrepareToRecordParams (context(), seconds (c.current), seconds (c.recordStart))), c.expected) << c.why;
    }
}

TEST_F (RecordRangeTests, WithACountInThePunchStartsAtThePlayHeadsLoopWhenThatIsLater)
{
    punchBetweenLoopPoints (4.0, 8.0);
    engine->getPropertyStorage().setProperty (SettingID::countInMode, 1);
    ASSERT_GT (edit->getNumCountInBeats(), 0);

    playHead().setLoopRange (true, { samples (6.0), samples (10.0) });
    EXPECT_EQ (timeRangeOf (createPrepareToRecordParams (context(), seconds (0.0), seconds (0.0))), range (6.0, 8.0));

    playHead().setLoopRange (true, { samples (2.0), samples (10.0) });
    EXPECT_EQ (timeRangeOf (createPrepareToRecordParams (context(), seconds (0.0), seconds (0.0))), range (3.5, 8.0))
        << "a loop starting before the punch-in changes nothing";
}

TEST_F (RecordRangeTests, ALoopingPlayHeadStartsTheRangeAtItsLoop)
{
    playHead().setLoopRange (true, { samples (2.0), samples (4.0) });
    EXPECT_EQ (timeRangeOf (createPrepareToRecordParams (context(), seconds (0.0), seconds (0.0))), range (2.0, 172800.0));

    edit->recordingPunchInOut = true;
    transport().setLoopRange (range (10.0, 20.0));
    EXPECT_EQ (timeRangeOf (createPrepareToRecordParams (context(), seconds (0.0), seconds (0.0))), range (9.5, 20.0))
        << "punching in and out takes the transport's loop points instead";
}

//==============================================================================
TEST_F (RecordRangeTests, PunchRecordRefusesInTheOrderOfItsChecksAndStartsNothing)
{
    auto& input = addWaveInstance();
    const auto target = audioTrack (1)->itemID;
    const auto other = audioTrack (0)->itemID;
    input.addDestination (other, true);

    auto expectFailure = [&] (const juce::String& message, const char* why)
    {
        const auto result = prepareAndPunchRecord (input, target);
        EXPECT_TRUE (result.failed()) << why;
        EXPECT_EQ (result.getErrorMessage(), message) << why;
        EXPECT_EQ (input.numStarted, 0) << why;
    };

    expectFailure ("Input not assigned to this destination", "only another target, transport stopped");

    input.addDestination (target, false);
    expectFailure ("Transport must be recording to punch record", "assigned, transport stopped");

    transport().transportState->recording = true;
    expectFailure ("Input must be armed to punch record", "recording, target not armed");
    EXPECT_TRUE (input.prepared.empty()) << "no check passed, so nothing was prepared";

    input.getDestinations().getLast()->recordEnabled = true;
    input.errors = { "Disk full", "Second problem" };
    expectFailure ("Disk full", "the input's first error");
}

TEST_F (RecordRangeTests, PunchRecordStartsTheInputFromThePlayPosition)
{
    auto& input = addWaveInstance();
    const auto target = audioTrack (1)->itemID;
    input.addDestination (target, true);
    transport().transportState->recording = true;
    playHead().setPosition (samples (3.0));

    EXPECT_TRUE (prepareAndPunchRecord (input, target).wasOk());

    ASSERT_EQ (input.prepared.size(), 1u);
    EXPECT_EQ (timeRangeOf (input.prepared[0]), range (3.0, 172800.0));
    EXPECT_TRUE (input.prepared[0].targets.isEmpty());
    EXPECT_EQ (input.numStarted, 1);
}

TEST_F (RecordRangeTests, AnyInputRecordingCountsWaveAndMidiInputs)
{
    EXPECT_FALSE (isAnyInputRecording (context())) << "no inputs";

    auto& wave = addWaveInstance();
    auto& midi = addMidiInputInstance();
    EXPECT_FALSE (isAnyInputRecording (context()));

    midi.recording = true;
    EXPECT_TRUE (isAnyInputRecording (context()));

    midi.recording = false;
    wave.recording = true;
    EXPECT_TRUE (isAnyInputRecording (context()));
}

//==============================================================================
TEST_F (RecordRangeTests, RecordingATracksOutputTargetsItsOwnAudioInput)
{
    auto& source = *audioTrack (0);
    auto& first = *audioTrack (1);
    transport().freePlaybackContext();

    EXPECT_EQ (recordFromTrackOutput (first, source), nullptr) << "the new context has no instance of the device";
    ASSERT_NE (transport().getCurrentPlaybackContext(), nullptr) << "the context was made";
    EXPECT_TRUE (edit->getEditInputDevices().isInputDeviceAssigned (source.getWaveInputDevice())) << "the state was made";

    auto& input = addWaveInstance();
    auto* destination = recordFromTrackOutput (first, source);
    ASSERT_NE (destination, nullptr);
    EXPECT_EQ (destination->targetID, first.itemID);
    EXPECT_EQ (input.getDestinations(), juce::Array<InputDeviceInstance::Destination*> { destination });

    input.recording = true;
    EXPECT_EQ (recordFromTrackOutput (*audioTrack (0), source), nullptr) << "refused while recording";
    EXPECT_EQ (input.getDestinations().size(), 1);
}

TEST_F (RecordRangeTests, ATrackInputFeedsOneTargetAndIsOnWhileItFeedsOne)
{
    auto& input = addWaveInstance();
    auto& device = audioTrack (0)->getWaveInputDevice();
    const auto a = audioTrack (0)->itemID, b = audioTrack (1)->itemID;

    ASSERT_TRUE (std::holds_alternative<InputDeviceInstance::Destination*> (input.setTarget (b, false, nullptr)));
    EXPECT_EQ (input.getTargetIDs(), juce::Array<EditItemID> { b }) << "the pending switch-on runs first";
    EXPECT_TRUE (device.isEnabled());

    input.setTarget (a, false, nullptr, 2);
    ASSERT_EQ (input.getDestinations().size(), 1) << "a track device keeps only its newest target";
    EXPECT_EQ (input.getDestinations()[0]->targetID, a);
    EXPECT_EQ (input.getDestinations()[0]->targetIndex, 2);

    const auto none = input.setTarget (EditItemID::fromVar (987654), false, nullptr);
    ASSERT_TRUE (std::holds_alternative<InputDeviceInstance::Destination*> (none));
    EXPECT_EQ (std::get<InputDeviceInstance::Destination*> (none), nullptr) << "an id naming nothing makes nothing";
    EXPECT_EQ (input.getDestinations().size(), 1);

    input.recording = true;
    const auto refused = input.setTarget (b, false, nullptr);
    ASSERT_TRUE (std::holds_alternative<juce::String> (refused));
    EXPECT_EQ (std::get<juce::String> (refused), "Can't change tracks whilst recording is active");

    input.recording = false;
    input.setTarget (b, false, nullptr);
    input.removeTarget (b, nullptr);
    EXPECT_TRUE (input.getTargetIDs().isEmpty());
    EXPECT_FALSE (device.isEnabled()) << "a track input that feeds nothing goes off";
    EXPECT_FALSE (edit->getEditInputDevices().isInputDeviceAssigned (device)) << "and the edit forgets it";
}
