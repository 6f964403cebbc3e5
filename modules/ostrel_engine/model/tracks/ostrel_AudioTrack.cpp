#include "ostrel_AudioTrack.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>

namespace ostrel::engine
{
    AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, true)
    {
        trackOutput = std::make_unique<TrackOutput> (*this);
    }

    AudioTrack::~AudioTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String AudioTrack::getName() const
    {
        auto stored = Track::getName();
        return stored.isNotEmpty() ? stored : getNameWithNumber();
    }

    juce::String AudioTrack::getNameWithNumber() const
    {
        return TRANS ("Track") + " " + juce::String (getAudioTrackNumber());
    }

    int AudioTrack::getAudioTrackNumber() const
    {
        int number = 1;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (&t == this)
                                            return false;

                                        if (t.isAudioTrack())
                                            ++number;

                                        return true; });

        return number;
    }

    juce::String AudioTrack::getSelectableDescription()
    {
        auto description = getNameWithNumber();
        auto stored = getName();

        if (! stored.startsWithIgnoreCase (TRANS ("Track") + " "))
            description << " (" << stored << ")";

        return description;
    }

    bool AudioTrack::canContainPlugin (Plugin* p) const
    {
        if (p == nullptr)
            return false;

        const auto type = p->getPluginType();

        if (type == "vca")
            return false;

        if (type == "freezePoint" && ! containsPlugin (p) && hasFreezePointPlugin())
            return false;

        return true;
    }

    void AudioTrack::sanityCheckName()
    {
        const auto stored = Track::getName();

        if ((stored.startsWithIgnoreCase ("Track ") || stored.startsWithIgnoreCase (TRANS ("Track") + " ")) && stored.substring (6).trim().containsOnly ("0123456789"))
        {
            state.removeProperty ("name", &edit.getUndoManager());
            changed();
        }
    }
} // namespace ostrel::engine
