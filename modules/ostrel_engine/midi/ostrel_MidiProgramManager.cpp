#include "ostrel_MidiProgramManager.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    MidiProgramManager::ProgramSet::ProgramSet()
    {
        for (int i = 0; i < (int) banks.size(); ++i)
        {
            banks[(size_t) i].id = i * 256;
            banks[(size_t) i].name = TRANS ("Bank") + " " + juce::String (i + 1);
        }
    }

    MidiProgramManager::ProgramSet::ProgramSet (const juce::XmlElement& xml)
        : ProgramSet()
    {
        name = xml.getStringAttribute ("name");
        zeroBased = xml.getBoolAttribute ("zeroBased", false);

        size_t bankIndex = 0;

        for (auto* bankXml : xml.getChildWithTagNameIterator ("bank"))
        {
            if (bankIndex >= banks.size())
                break;

            auto& bank = banks[bankIndex++];
            bank.name = bankXml->getStringAttribute ("name");
            bank.id = bankXml->getIntAttribute ("high") * 256 + bankXml->getIntAttribute ("low");
            bank.programNames.clear();

            for (auto* program : bankXml->getChildWithTagNameIterator ("program"))
            {
                const auto number = program->getIntAttribute ("number", -1);

                if (number >= 0 && number < 128)
                    bank.programNames[number] = program->getStringAttribute ("name");
            }
        }
    }

    //==============================================================================
    MidiProgramManager::MidiProgramManager (Engine& e)
        : engine (e)
    {
        loadAll();
    }

    MidiProgramManager::~MidiProgramManager() = default;

    void MidiProgramManager::loadAll()
    {
        programSets.clear();

        if (auto xml = engine.getPropertyStorage().getXmlProperty (SettingID::MidiProgramManager))
            if (xml->hasTagName ("MidiProgramManager"))
                for (auto* set : xml->getChildWithTagNameIterator ("ProgramSet"))
                    programSets.add (new ProgramSet (*set));
    }

    //==============================================================================
    juce::String MidiProgramManager::getProgramName (int setIndex, int bank, int program) const
    {
        if (setIndex == 0)
            return juce::isPositiveAndBelow (program, 128) ? juce::String (juce::MidiMessage::getGMInstrumentName (program)) : juce::String();

        const auto* set = programSets[setIndex - 1];

        if (set != nullptr && juce::isPositiveAndBelow (bank, (int) set->banks.size()))
        {
            const auto& names = set->banks[(size_t) bank].programNames;

            if (auto found = names.find (program); found != names.end())
                return found->second;
        }

        const bool zeroBased = set != nullptr && set->zeroBased;
        return TRANS ("Patch") + " " + juce::String ((program % 128) + (zeroBased ? 1 : 0));
    }

    juce::String MidiProgramManager::getBankName (int setIndex, int bank) const
    {
        if (setIndex > 0)
            if (const auto* set = programSets[setIndex - 1])
                if (juce::isPositiveAndBelow (bank, (int) set->banks.size()))
                    if (const auto& name = set->banks[(size_t) bank].name; name.isNotEmpty())
                        return name;

        return TRANS ("Bank") + " " + juce::String (bank + 1);
    }

    bool MidiProgramManager::isZeroBased (int setIndex) const
    {
        if (setIndex > 0)
            if (const auto* set = programSets[setIndex - 1])
                return set->zeroBased;

        return false;
    }

    juce::String MidiProgramManager::getDefaultProgramSetName() const
    {
        const auto custom = TRANS ("Custom");

        for (auto* set : programSets)
            if (set->name == custom)
                return custom;

        return TRANS ("General MIDI");
    }
} // namespace ostrel::engine
