#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** The front end of the time-stretch engines. */
    class TimeStretcher
    {
    public:
        /** The options of the elastique modes. Stored as "1/" followed by the three switches
            as 0 or 1 and the envelope order, separated by "/". */
        struct ElastiqueProOptions
        {
            bool midSideStereo = false;
            bool synchroniseStretchAndPitch = false;
            bool preserveFormants = false;
            int envelopeOrder = 64;

            /** "1/%d/%d/%d/%d". */
            juce::String toString() const;

            /** Reads the stored text: it must begin with "1/" and split at "/" into exactly five
                parts, of which a number other than 0 switches on; any other text gives the defaults. */
            static ElastiqueProOptions fromString (const juce::String&);

            bool operator== (const ElastiqueProOptions&) const = default;
        };
    };
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::TimeStretcher::ElastiqueProOptions>
    {
        using Options = ostrel::engine::TimeStretcher::ElastiqueProOptions;

        static Options fromVar (const var& v) { return Options::fromString (v.toString()); }
        static var toVar (const Options& o) { return o.toString(); }
    };
} // namespace juce
