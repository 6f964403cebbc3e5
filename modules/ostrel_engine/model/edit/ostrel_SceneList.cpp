#include "ostrel_SceneList.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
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
        , sceneWatcher (v, e)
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

    Scene* SceneList::insertScene (int index)
    {
        state.addChild (juce::ValueTree (sceneType), index, &edit.getUndoManager());

        for (auto* track : getTracksOfType<AudioTrack> (edit, true))
            track->getClipSlotList().insertSlot (index);

        return juce::isPositiveAndBelow (index, objects.size()) ? objects.getUnchecked (index) : nullptr;
    }

    void SceneList::deleteScene (Scene& scene)
    {
        // The scene object goes with its element: only its index is used from here on.
        const int index = state.indexOf (scene.state);

        if (index < 0)
            return;

        auto* um = &edit.getUndoManager();
        state.removeChild (index, um);

        for (auto* track : getTracksOfType<AudioTrack> (edit, true))
        {
            auto& slotList = track->getClipSlotList();
            auto* slot = slotList.getClipSlots()[index];

            if (slot == nullptr)
                continue;

            if (Clip::Ptr clip = slot->getClips().getFirst())
                clip->removeFromParent();

            slotList.state.removeChild (slot->state, um);
        }
    }
} // namespace ostrel::engine
