#include "ostrel_Scene.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier nameProperty ("name"), colourProperty ("colour");
    }

    Scene::Scene (const juce::ValueTree& v, SceneList& list)
        : state (v)
        , edit (list.edit)
        , sceneList (list)
    {
        auto* um = &edit.getUndoManager();
        name.referTo (state, nameProperty, um);
        colour.referTo (state, colourProperty, um);
        state.addListener (this);
    }

    Scene::~Scene()
    {
        state.removeListener (this);
        notifyListenersOfDeletion();
    }

    juce::String Scene::getSelectableDescription()
    {
        return TRANS ("Scene");
    }

    int Scene::getIndex() const
    {
        return sceneList.getScenes().indexOf (const_cast<Scene*> (this));
    }

    void Scene::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
    {
        if (v == state && (property == nameProperty || property == colourProperty))
            changed();
    }
} // namespace ostrel::engine
