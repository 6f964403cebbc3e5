#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** A MIDI channel number, 1 to 16, or 0 when no channel is set. Stored in value trees as an int. */
    class MidiChannel
    {
    public:
        constexpr MidiChannel() noexcept = default;

        /** Any number outside 1..16 gives the unset channel. */
        constexpr explicit MidiChannel (int number) noexcept
            : channel (number >= 1 && number <= 16 ? number : 0)
        {
        }

        constexpr bool isValid() const noexcept { return channel != 0; }
        constexpr int getChannelNumber() const noexcept { return channel; }

        constexpr bool operator== (const MidiChannel& other) const noexcept { return channel == other.channel; }
        constexpr bool operator!= (const MidiChannel& other) const noexcept { return channel != other.channel; }

    private:
        int channel = 0;
    };
} // namespace ostrel::engine

namespace juce
{
    /** A stored 0 reads as channel 1; a missing value (void) reads as the unset channel. */
    template <>
    struct VariantConverter<ostrel::engine::MidiChannel>
    {
        static ostrel::engine::MidiChannel fromVar (const var& v)
        {
            if (v.isVoid())
                return {};

            const int number = static_cast<int> (v);
            return ostrel::engine::MidiChannel (number == 0 ? 1 : number);
        }

        static var toVar (ostrel::engine::MidiChannel c) { return c.getChannelNumber(); }
    };
} // namespace juce
