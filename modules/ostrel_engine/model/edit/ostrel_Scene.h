#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_ColourConverter.h>

namespace ostrel::engine
{
    class Edit;
    class SceneList;

    /** One row of the clip launcher: a "SCENE" element with a name and a colour. */
    class Scene : public Selectable
        , private juce::ValueTree::Listener
    {
    public:
        Scene (const juce::ValueTree&, SceneList&);
        ~Scene() override;

        /** "Scene", translated. */
        juce::String getSelectableDescription() override;

        /** The scene's row in its list, or -1 when the list no longer holds it. */
        int getIndex() const;

        juce::ValueTree state;
        Edit& edit;
        juce::CachedValue<juce::String> name;
        juce::CachedValue<juce::Colour> colour;
        SceneList& sceneList;

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        JUCE_DECLARE_NON_COPYABLE (Scene)
    };
} // namespace ostrel::engine
