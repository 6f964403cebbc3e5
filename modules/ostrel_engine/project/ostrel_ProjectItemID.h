#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** Names an item of a project: the project number in the high 32 bits, the item
        number in the low 32 bits. 0 means no item.

        Text form (stored in edits): both numbers in lower-case hexadecimal without
        leading zeros, separated by "/"; file names use "_" in place of "/".
    */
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

        /** An identifier of the given project with a random item number 0 <= n < 0x3ffffff. */
        static ProjectItemID createNewID (int projectID);

        /** Reads the text form: hexadecimal digits of either case, one "/" or "_" between
            the project and item parts. Any other character or a second separator gives 0;
            a text without a separator gives a project part only. */
        static ProjectItemID fromString (const juce::String&);

        /** "project/item" in lower-case hexadecimal. */
        juce::String toString() const;

        /** "project_item" in lower-case hexadecimal. */
        juce::String toStringSuitableForFilename() const;

        constexpr int getProjectID() const { return int (std::uint32_t (std::uint64_t (combinedID) >> 32)); }
        constexpr int getItemID() const { return int (std::uint32_t (combinedID & 0xffffffff)); }
        constexpr std::int64_t getRawID() const { return combinedID; }
        constexpr bool isValid() const { return combinedID != 0; }
        constexpr bool isInvalid() const { return combinedID == 0; }

        constexpr bool operator== (const ProjectItemID&) const = default;
        constexpr bool operator< (const ProjectItemID& other) const { return combinedID < other.combinedID; }

    private:
        std::int64_t combinedID = 0;
    };
} // namespace ostrel::engine

namespace juce
{
    /** Stored as its text form; a text that does not parse reads as the invalid identifier. */
    template <>
    struct VariantConverter<ostrel::engine::ProjectItemID>
    {
        static ostrel::engine::ProjectItemID fromVar (const var& v) { return ostrel::engine::ProjectItemID::fromString (v.toString()); }
        static var toVar (const ostrel::engine::ProjectItemID& id) { return id.toString(); }
    };
} // namespace juce
