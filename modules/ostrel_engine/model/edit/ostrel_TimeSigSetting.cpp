#include "ostrel_TimeSigSetting.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier startBeat ("startBeat"), numerator ("numerator"), denominator ("denominator"),
                triplets ("triplets");
        } // namespace IDs
    }     // namespace

    TimeSigSetting::TimeSigSetting (TempoSequence& sequence, const juce::ValueTree& v)
        : TrackItem (sequence.edit, EditItemID(), Type::timeSig)
        , state (v)
        , ownerSequence (sequence)
    {
        auto* um = &sequence.edit.getUndoManager();
        startBeat.referTo (state, IDs::startBeat, um, core::BeatPosition());
        numerator.referTo (state, IDs::numerator, um, 4);
        denominator.referTo (state, IDs::denominator, um, 4);
        triplets.referTo (state, IDs::triplets, um, false);

        state.addListener (this);
    }

    TimeSigSetting::~TimeSigSetting()
    {
        notifyListenersOfDeletion();
        state.removeListener (this);
    }

    juce::String TimeSigSetting::getName() const
    {
        return getSignatureText();
    }

    juce::String TimeSigSetting::getSignatureText() const
    {
        return juce::String (numerator.get()) + "/" + juce::String (denominator.get());
    }

    void TimeSigSetting::setSignatureText (const juce::String& text)
    {
        if (! text.containsChar ('/'))
            return;

        // "5/4/8" gives 5/8: the numerator before the first "/", the denominator after the last
        numerator = text.upToFirstOccurrenceOf ("/", false, false).trim().getIntValue();
        denominator = text.fromLastOccurrenceOf ("/", false, false).trim().getIntValue();
    }

    Track* TimeSigSetting::getTrack() const
    {
        return edit.getTempoTrack();
    }

    ClipPosition TimeSigSetting::getPosition() const
    {
        ownerSequence.flushPendingUpdates();

        const auto index = ownerSequence.indexOfTimeSig (this);
        auto end = startTime + core::TimeDuration::fromSeconds (1.0);

        if (auto* next = ownerSequence.getTimeSig (index + 1); next != nullptr && index >= 0)
            end = next->startTime;

        return { core::TimeRange::between (startTime, end), {} };
    }

    juce::String TimeSigSetting::getSelectableDescription()
    {
        return TRANS ("Time Signature");
    }

    void TimeSigSetting::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { changed(); }
    void TimeSigSetting::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { changed(); }
    void TimeSigSetting::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { changed(); }
    void TimeSigSetting::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { changed(); }
    void TimeSigSetting::valueTreeParentChanged (juce::ValueTree&) { changed(); }
} // namespace ostrel::engine
