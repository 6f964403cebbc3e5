#include "ostrel_SceneList.h"

#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier sceneType ("SCENE");
    }

    SceneList::SceneList (const juce::ValueTree& v, Edit& e)
        : ValueTreeObjectList<Scene> (v)
        , state (v)
        , edit (e)
    {
        rebuildObjects();
    }

    SceneList::~SceneList()
    {
        freeObjects();
    }

    bool SceneList::isSuitableType (const juce::ValueTree& v) const
    {
        return v.hasType (sceneType);
    }

    Scene* SceneList::createNewObject (const juce::ValueTree& v)
    {
        return new Scene (v, *this);
    }

    void SceneList::deleteObject (Scene* scene)
    {
        delete scene;
    }

    void SceneList::growToCount (int numScenes)
    {
        auto* um = &edit.getUndoManager();

        for (int i = numScenes - getNumScenes(); --i >= 0;)
            state.appendChild (juce::ValueTree (sceneType), um);

        for (auto* track : getTracksOfType<AudioTrack> (edit, true))
            track->getClipSlotList().ensureNumberOfSlots (getNumScenes());
    }
} // namespace ostrel::engine
