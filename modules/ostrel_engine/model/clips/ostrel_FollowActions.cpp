#include "ostrel_FollowActions.h"

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* followActionNames[numFollowActions] = {
            "none",
            "globalStop",
            "globalReturnToArrangement",
            "globalPlayAgain",
            "trackPrevious",
            "trackNext",
            "trackFirst",
            "trackLast",
            "trackAny",
            "trackOther",
            "trackRoundRobin",
            "currentGroupPrevious",
            "currentGroupNext",
            "currentGroupFirst",
            "currentGroupLast",
            "currentGroupAny",
            "currentGroupOther",
            "currentGroupRoundRobin",
            "previousGroupFirst",
            "previousGroupLast",
            "previousGroupAny",
            "nextGroupFirst",
            "nextGroupLast",
            "nextGroupAny",
            "otherGroupFirst",
            "otherGroupLast",
            "otherGroupAny",
        };
    }

    juce::String followActionToString (FollowAction action)
    {
        const auto index = static_cast<int> (action);

        if (index < 0 || index >= numFollowActions)
            return followActionNames[0];

        return followActionNames[index];
    }

    FollowAction followActionFromString (const juce::String& text)
    {
        for (int i = 0; i < numFollowActions; ++i)
            if (text == followActionNames[i])
                return static_cast<FollowAction> (i);

        return FollowAction::none;
    }
} // namespace ostrel::engine
