#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** What the clip launcher does when a clip has played for its follow-action duration.
        Stored as the enumerator's name. */
    enum class FollowAction : int
    {
        none = 0,
        globalStop,
        globalReturnToArrangement,
        globalPlayAgain,
        trackPrevious,
        trackNext,
        trackFirst,
        trackLast,
        trackAny,
        trackOther,
        trackRoundRobin,
        currentGroupPrevious,
        currentGroupNext,
        currentGroupFirst,
        currentGroupLast,
        currentGroupAny,
        currentGroupOther,
        currentGroupRoundRobin,
        previousGroupFirst,
        previousGroupLast,
        previousGroupAny,
        nextGroupFirst,
        nextGroupLast,
        nextGroupAny,
        otherGroupFirst,
        otherGroupLast,
        otherGroupAny
    };

    constexpr int numFollowActions = 27;

    /** The stored name; a value outside 0 to 26 gives "none". */
    juce::String followActionToString (FollowAction);

    /** Exact, case-sensitive reading of the stored name; any other text gives none. */
    FollowAction followActionFromString (const juce::String&);
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::FollowAction>
    {
        static ostrel::engine::FollowAction fromVar (const var& v) { return ostrel::engine::followActionFromString (v.toString()); }
        static var toVar (ostrel::engine::FollowAction a) { return ostrel::engine::followActionToString (a); }
    };
} // namespace juce
