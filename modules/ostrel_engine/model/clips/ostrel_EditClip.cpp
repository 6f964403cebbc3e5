#include "ostrel_EditClip.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    EditClip::EditClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : AudioClipBase (v, id, Type::edit, owner)
        , waveInfo (edit.engine)
    {
        updateSnapshot();
    }

    EditClip::~EditClip()
    {
        notifyListenersOfDeletion();
    }

    void EditClip::sourceReferenceChanged()
    {
        AudioClipBase::sourceReferenceChanged();
        updateSnapshot();
    }

    void EditClip::updateSnapshot()
    {
        snapshot = EditSnapshot::getEditSnapshot (edit.engine, ProjectItemID::fromString (sourceText.get()));
    }

    double EditClip::getSourceLength() const
    {
        return snapshot != nullptr ? snapshot->getLength().inSeconds() : 0.0;
    }

    juce::Colour EditClip::getDefaultColour() const
    {
        return juce::Colours::red;
    }

    juce::String EditClip::getSelectableDescription()
    {
        return TRANS ("Edit Clip") + " - \"" + getName() + "\"";
    }
} // namespace ostrel::engine
