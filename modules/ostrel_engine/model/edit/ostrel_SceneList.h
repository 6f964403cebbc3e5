#pragma once

#include <ostrel_engine/model/edit/ostrel_Scene.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

namespace ostrel::engine
{
    /** The edit's clip-launcher scenes: one Scene per "SCENE" child of the edit's "SCENES"
        element, in row order. Adding scenes through it gives every audio track as many clip
        slots as there are scenes. Message thread only.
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

        juce::ValueTree state;
        Edit& edit;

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
