#pragma once

#include <ostrel_engine/model/edit/ostrel_Scene.h>
#include <ostrel_engine/model/edit/ostrel_SceneWatcher.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

namespace ostrel::engine
{
    /** The edit's clip-launcher scenes: one Scene per "SCENE" child of the edit's "SCENES"
        element, in row order. Adding, inserting and deleting scenes through it does the same to
        the clip slots of every audio track, so that rows and slots stay in step; all of it goes
        through the edit's undo manager. Message thread only.
    */
    class SceneList : public ValueTreeObjectList<Scene>
    {
    public:
        SceneList (const juce::ValueTree& scenesState, Edit&);
        ~SceneList() override;

        int getNumScenes() const { return objects.size(); }
        juce::Array<Scene*> getScenes() const { return objects; }

        /** Appends empty scenes (undoably) until there are at least that many; then, whether or
            not any was added, every audio track holds at least as many slots as there are scenes. */
        void growToCount (int numScenes);

        /** Inserts an empty scene at the index (a negative index or one past the end appends)
            and a slot at the same index on every audio track. Returns the scene now at that
            index, or null when the index lies outside the list. */
        Scene* insertScene (int index);

        /** Removes the scene and, on every audio track that has one, the slot at the scene's
            index together with the clip it holds. A scene no longer listed removes nothing. */
        void deleteScene (Scene&);

        juce::ValueTree state;
        Edit& edit;
        SceneWatcher sceneWatcher;

    private:
        bool isSuitableType (const juce::ValueTree&) const override;
        Scene* createNewObject (const juce::ValueTree&) override;
        void deleteObject (Scene*) override;
        void newObjectAdded (Scene*) override {}
        void objectRemoved (Scene*) override {}
        void objectOrderChanged() override {}

        JUCE_DECLARE_NON_COPYABLE (SceneList)
    };
} // namespace ostrel::engine
