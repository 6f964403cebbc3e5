#include "ostrel_TransportControl.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier positionID ("position"), loopPoint1ID ("loopPoint1"), loopPoint2ID ("loopPoint2"),
            snapToTimecodeID ("snapToTimecode");
        const juce::Identifier transportID ("TRANSPORT"), playingID ("playing"), recordingID ("recording"),
            discardRecordingsID ("discardRecordings"), clearDevicesID ("clearDevices"), canSendMMCStopID ("canSendMMCStop"),
            justSendMMCIfEnabledID ("justSendMMCIfEnabled");
        const juce::Identifier startID ("start"), loopingID ("looping"),
            allowRecordingIfNoInputsArmedID ("allowRecordingIfNoInputsArmed");

        core::TimePosition readTime (const juce::ValueTree& v, const juce::Identifier& id)
        {
            return core::TimePosition::fromSeconds (static_cast<double> (v.getProperty (id, 0.0)));
        }
    } // namespace

    TransportControl::TransportState::TransportState()
        : state (transportID)
    {
        playing.referTo (state, playingID, nullptr);
        recording.referTo (state, recordingID, nullptr);
        discardRecordings.referTo (state, discardRecordingsID, nullptr);
        clearDevices.referTo (state, clearDevicesID, nullptr);
        canSendMMCStop.referTo (state, canSendMMCStopID, nullptr);
        justSendMMCIfEnabled.referTo (state, justSendMMCIfEnabledID, nullptr);
        allowRecordingIfNoInputsArmed.referTo (state, allowRecordingIfNoInputsArmedID, nullptr);

        // The two status flags are always present in the tree.
        playing = playing.get();
        recording = recording.get();
    }

    //==============================================================================
    TransportControl::TransportControl (Edit& e, const juce::ValueTree& editTransportState)
        : engine (e.engine)
        , edit (e)
        , state (editTransportState)
        , transportState (std::make_unique<TransportState>())
    {
        snapToTimecode.referTo (state, snapToTimecodeID, nullptr, true);
        looping.referTo (state, loopingID, nullptr, false);
    }

    TransportControl::~TransportControl()
    {
        freePlaybackContext();
    }

    core::TimePosition TransportControl::getPosition() const
    {
        return readTime (state, positionID);
    }

    void TransportControl::setPosition (core::TimePosition t)
    {
        state.setProperty (positionID, t.inSeconds(), nullptr);
    }

    core::TimePosition TransportControl::getStartPosition() const
    {
        return readTime (state, startID);
    }

    void TransportControl::setStartPosition (core::TimePosition t)
    {
        state.setProperty (startID, t.inSeconds(), nullptr);
    }

    core::TimeRange TransportControl::getLoopRange() const
    {
        return core::TimeRange::between (readTime (state, loopPoint1ID), readTime (state, loopPoint2ID));
    }

    void TransportControl::setLoopRange (core::TimeRange range)
    {
        state.setProperty (loopPoint1ID, range.getStart().inSeconds(), nullptr);
        state.setProperty (loopPoint2ID, range.getEnd().inSeconds(), nullptr);
    }

    void TransportControl::stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop)
    {
        transportState->discardRecordings = discardRecordings;
        transportState->clearDevices = clearDevices;
        transportState->canSendMMCStop = canSendMMCStop;
        transportState->playing = false;
    }

    void TransportControl::stopIfRecording()
    {
        if (isRecording())
            stop (false, false, true);
    }

    void TransportControl::stopIfPlaying()
    {
        if (isPlaying())
            stop (false, false, true);
    }

    void TransportControl::play (bool justSendMMC)
    {
        transportState->justSendMMCIfEnabled = justSendMMC;
        transportState->playing = true;
    }

    void TransportControl::record (bool justSendMMC, bool allowWithoutArmedInputs)
    {
        transportState->justSendMMCIfEnabled = justSendMMC;
        transportState->allowRecordingIfNoInputsArmed = allowWithoutArmedInputs;
        transportState->recording = true;
    }

    void TransportControl::editHasChanged()
    {
        // No playback context is made for an edit yet, so there is no graph to rebuild.
        ++numEditChangeNotices;
    }

    void TransportControl::ensureContextAllocated (bool)
    {
        if ((edit.role & Edit::noPlayback) != 0)
            return;

        ++numContextRequests;

        // No graph can be built for an edit yet: the context holds the input instances and
        // the play head.
        if (playbackContext == nullptr)
            playbackContext = std::make_unique<EditPlaybackContext> (*this);
    }

    void TransportControl::freePlaybackContext()
    {
        playbackContext.reset();
    }
} // namespace ostrel::engine
