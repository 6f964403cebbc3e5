#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** The base of every clip. */
    class Clip
    {
    public:
        /** How a clip's follow-action duration is measured; stored as "beats" or "loops". */
        enum class FollowActionDurationType : int
        {
            beats = 0,
            loops = 1
        };
    };
} // namespace ostrel::engine

namespace juce
{
    /** Exact, case-sensitive reading: any text but "loops" reads as beats; any value but loops writes "beats". */
    template <>
    struct VariantConverter<ostrel::engine::Clip::FollowActionDurationType>
    {
        using Type = ostrel::engine::Clip::FollowActionDurationType;

        static Type fromVar (const var& v) { return v.toString() == "loops" ? Type::loops : Type::beats; }
        static var toVar (Type t) { return t == Type::loops ? "loops" : "beats"; }
    };
} // namespace juce
