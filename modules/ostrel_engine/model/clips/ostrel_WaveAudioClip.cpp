#include "ostrel_WaveAudioClip.h"

#include <ostrel_engine/model/clips/ostrel_CompManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    WaveAudioClip::WaveAudioClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : AudioClipBase (v, id, Type::wave, owner)
    {
    }

    WaveAudioClip::~WaveAudioClip()
    {
        notifyListenersOfDeletion();
        compManager = nullptr;
    }

    juce::Colour WaveAudioClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (2.0f / 3.0f);
    }

    juce::String WaveAudioClip::getSelectableDescription()
    {
        return TRANS ("Audio Clip") + " - \"" + getName() + "\"";
    }

    bool WaveAudioClip::hasAnyTakes() const
    {
        return state.getChildWithName ("TAKES").getNumChildren() > 0;
    }

    int WaveAudioClip::getCurrentTake() const
    {
        const auto takes = state.getChildWithName ("TAKES");
        const auto current = ProjectItemID::fromString (state.getProperty ("source").toString()).toString();

        for (int i = takes.getNumChildren(); --i >= 0;)
            if (takes.getChild (i).getProperty ("source").toString() == current)
                return i;

        return -1;
    }

    int WaveAudioClip::getNumTakes (bool includeComps)
    {
        if (includeComps)
            return state.getChildWithName ("TAKES").getNumChildren();

        return hasTakes() ? getCompManager().getNumTakes() : 0;
    }

    juce::Array<ProjectItemID> WaveAudioClip::getTakes() const
    {
        juce::Array<ProjectItemID> ids;

        for (const auto& take : state.getChildWithName ("TAKES"))
            if (take.hasProperty ("source"))
                ids.add (ProjectItemID::fromString (take.getProperty ("source").toString()));

        return ids;
    }

    WaveCompManager& WaveAudioClip::getCompManager()
    {
        if (compManager == nullptr)
        {
            auto manager = getOrCreateCompManager (edit.engine.getCompManagerRegistry(), *this);

            if (auto* waveManager = dynamic_cast<WaveCompManager*> (manager.get()))
            {
                compManager = waveManager;
                compManager->initialise();
            }
        }

        // The registry makes a wave comp manager for every wave clip.
        jassert (compManager != nullptr);
        return *compManager;
    }
} // namespace ostrel::engine
