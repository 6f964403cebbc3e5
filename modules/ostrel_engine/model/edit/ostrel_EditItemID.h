#pragma once

#include <compare>
#include <cstdint>
#include <juce_core/juce_core.h>

namespace juce
{
    class ValueTree;
    class UndoManager;
} // namespace juce

namespace ostrel::engine
{
    class Edit;

    /** Names an item of an edit (a track, clip, plugin ...), unique within its edit.

        One unsigned 64-bit number; 0 is the invalid identifier. Stored as the item state's
        "id" property, a 64-bit integer; its text form is the decimal number as a signed
        64-bit value.
    */
    class EditItemID
    {
    public:
        constexpr EditItemID() = default;

        static constexpr EditItemID fromRawID (std::uint64_t raw)
        {
            EditItemID id;
            id.rawID = raw;
            return id;
        }

        /** Reads a property value: a 64-bit integer, or decimal text (text that is no number gives 0). */
        static EditItemID fromVar (const juce::var&);

        /** The tree's "id", or the invalid identifier when the tree is invalid or has none. */
        static EditItemID fromID (const juce::ValueTree&);

        /** The tree's "id" when it holds a valid identifier; otherwise a new identifier of the edit
            (Edit::createNewItemID), written to the tree's "id" without undo. */
        static EditItemID readOrMakeID (Edit&, const juce::ValueTree&);

        /** Sets the tree's "id" to this identifier, through the given undo manager (may be null). */
        void writeID (juce::ValueTree&, juce::UndoManager*) const;

        /** The value stored in a tree property: a 64-bit integer. */
        juce::var toVar() const;

        /** The decimal text of the identifier. */
        juce::String toString() const;

        /** Splits the text at every "," and "|" and reads each piece as a 64-bit integer, in order.
            An empty piece reads as the invalid identifier; the empty text gives an empty list. */
        static juce::Array<EditItemID> parseStringList (const juce::String&);

        /** The texts of the identifiers joined by ","; the empty text for an empty list. */
        static juce::String listToString (const juce::Array<EditItemID>&);

        constexpr std::uint64_t getRawID() const noexcept { return rawID; }
        constexpr bool isValid() const noexcept { return rawID != 0; }
        constexpr bool isInvalid() const noexcept { return rawID == 0; }

        constexpr bool operator== (const EditItemID&) const = default;
        constexpr auto operator<=> (const EditItemID&) const = default;

    private:
        std::uint64_t rawID = 0;
    };
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::EditItemID>
    {
        static ostrel::engine::EditItemID fromVar (const var& v) { return ostrel::engine::EditItemID::fromVar (v); }
        static var toVar (const ostrel::engine::EditItemID& id) { return id.toVar(); }
    };
} // namespace juce
