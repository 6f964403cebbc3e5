#pragma once

#include <array>
#include <juce_core/juce_core.h>
#include <map>

namespace ostrel::engine
{
    class Engine;

    /** Names the programs and banks of external MIDI instruments, in user-editable program sets
        kept in the setting "MidiProgramManager".
    */
    class MidiProgramManager
    {
    public:
        explicit MidiProgramManager (Engine&);
        ~MidiProgramManager();

        struct Bank
        {
            juce::String name;
            int id = 0; ///< bank-select MSB * 256 + LSB
            std::map<int, juce::String> programNames;
        };

        struct ProgramSet
        {
            ProgramSet();
            explicit ProgramSet (const juce::XmlElement&);

            juce::String name;
            bool zeroBased = true;
            std::array<Bank, 16> banks;
        };

        /** Replaces the program sets with those stored in the settings. */
        void loadAll();

        /** The user's program sets; set index 1 is the first of them, 0 the built-in General MIDI set. */
        const juce::OwnedArray<ProgramSet>& getProgramSets() const noexcept { return programSets; }

        Engine& engine;

    private:
        juce::OwnedArray<ProgramSet> programSets;

        JUCE_DECLARE_NON_COPYABLE (MidiProgramManager)
    };
} // namespace ostrel::engine
