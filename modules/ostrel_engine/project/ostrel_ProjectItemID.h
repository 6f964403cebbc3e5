#pragma once

#include <cstdint>

namespace ostrel::engine
{
    /** Names an item of a project: the project number in the high 32 bits, the item number in the low 32 bits. */
    class ProjectItemID
    {
    public:
        constexpr ProjectItemID() = default;
        constexpr explicit ProjectItemID (std::int64_t rawID)
            : combinedID (rawID)
        {
        }
        constexpr ProjectItemID (int projectID, int itemID)
            : combinedID ((std::int64_t (std::uint32_t (projectID)) << 32) | std::int64_t (std::uint32_t (itemID)))
        {
        }

        constexpr int getProjectID() const { return int (std::uint32_t (std::uint64_t (combinedID) >> 32)); }
        constexpr int getItemID() const { return int (std::uint32_t (combinedID & 0xffffffff)); }
        constexpr std::int64_t getRawID() const { return combinedID; }
        constexpr bool isValid() const { return combinedID != 0; }

        constexpr bool operator== (const ProjectItemID&) const = default;

    private:
        std::int64_t combinedID = 0;
    };
} // namespace ostrel::engine
