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

        /** Set 0: the General MIDI name of programs 0 to 127 (empty otherwise). A stored set: its
            bank's entry for the program, even an empty one; otherwise "Patch" and a number. */
        juce::String getProgramName (int setIndex, int bank, int program) const;

        /** The stored set's name for a bank 0 to 15 when it has one, else "Bank" and bank + 1. */
        juce::String getBankName (int setIndex, int bank) const;

        /** The stored set's flag; false for set 0 and for indices that name no set. */
        bool isZeroBased (int setIndex) const;

        /** "Custom" when a stored set has exactly that name, else "General MIDI" (translated). */
        juce::String getDefaultProgramSetName() const;

        Engine& engine;

    private:
        juce::OwnedArray<ProgramSet> programSets;

        JUCE_DECLARE_NON_COPYABLE (MidiProgramManager)
    };
} // namespace ostrel::engine
