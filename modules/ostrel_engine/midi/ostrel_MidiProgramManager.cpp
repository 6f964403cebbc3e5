#include "ostrel_MidiProgramManager.h"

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
} // namespace ostrel::engine
