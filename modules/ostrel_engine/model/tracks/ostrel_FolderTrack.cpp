#include "ostrel_FolderTrack.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    FolderTrack::FolderTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, true)
    {
    }

    FolderTrack::~FolderTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String FolderTrack::getName() const
    {
        auto stored = Track::getName();

        if (stored.isNotEmpty())
            return stored;

        return (isSubmixFolder() ? TRANS ("Submix") : TRANS ("Folder")) + " " + juce::String (getFolderTrackNumber());
    }

    juce::String FolderTrack::getSelectableDescription()
    {
        return (isSubmixFolder() ? TRANS ("Submix") : TRANS ("Folder")) + " - \"" + getName() + "\"";
    }

    bool FolderTrack::canContainPlugin (Plugin* p) const
    {
        return p != nullptr && p->getPluginType() != "freezePoint";
    }

    int FolderTrack::getFolderTrackNumber() const
    {
        int number = 1;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (&t == this)
                                            return false;

                                        if (t.isFolderTrack())
                                            ++number;

                                        return true; });

        return number;
    }

    bool FolderTrack::isSubmixFolder() const
    {
        for (auto* p : getAllPlugins())
        {
            const auto type = p->getPluginType();

            if (type != "vca" && type != "text")
                return true;
        }

        return false;
    }

    void FolderTrack::markAncestorsForUpdate()
    {
        for (auto* folder = this; folder != nullptr; folder = folder->getParentFolderTrack())
            folder->collectionClipsDirty = true;
    }
} // namespace ostrel::engine
