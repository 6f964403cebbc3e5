#include "ostrel_EditUtilities.h"

namespace ostrel::engine
{
    namespace
    {
        Track* findFirstTrack (const Edit& edit, const std::function<bool (Track&)>& matches)
        {
            Track* found = nullptr;

            edit.forEachTrackRecursive ([&] (Track& t)
                                        {
                                            if (! matches (t))
                                                return true;

                                            found = &t;
                                            return false; });

            return found;
        }
    } // namespace

    juce::Array<Track*> getAllTracks (const Edit& edit)
    {
        return getTracksOfType<Track> (edit, true);
    }

    juce::Array<Track*> getTopLevelTracks (const Edit& edit)
    {
        return getTracksOfType<Track> (edit, false);
    }

    Track* findTrackForID (const Edit& edit, EditItemID id)
    {
        return findFirstTrack (edit, [id] (Track& t)
                               { return t.itemID == id; });
    }

    Track* findTrackForState (const Edit& edit, const juce::ValueTree& v)
    {
        return findFirstTrack (edit, [&v] (Track& t)
                               { return t.state == v; });
    }

    bool containsTrack (const Edit& edit, const Track& track)
    {
        return findFirstTrack (edit, [&track] (Track& t)
                               { return &t == &track; }) != nullptr;
    }

    Track* getTrackContainingPlugin (const Edit& edit, const Plugin* plugin)
    {
        if (plugin == nullptr)
            return nullptr;

        return findFirstTrack (edit, [plugin] (Track& t)
                               { return t.containsPlugin (plugin); });
    }
} // namespace ostrel::engine
