#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <juce_core/juce_core.h>
#include <map>
#include <vector>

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

        //==============================================================================
        /** True for a property whose value names another item of the edit: the
            properties that the remapping rewrites besides "id" and "groupID". */
        static bool isItemIDProperty (const juce::Identifier& elementType, const juce::Identifier& propertyName);

        /** Old identifier to new, kept by a caller across several remappings. */
        using IDMap = std::map<EditItemID, EditItemID>;

        /** The decisions of one remapping: old identifier text (exact) to new identifier. */
        using RemapTable = std::map<juce::String, EditItemID>;

        /** Hands out a new identifier at each call. */
        using Generator = std::function<EditItemID()>;

        /** Gives every "id" and "groupID" in the tree and its children a new identifier and
            rewrites the references and identifier lists inside it to match, without undo.
            Equal old texts get one new identifier. When a map is given, an old identifier
            that it holds takes the map's new one, and the map is updated afterwards with
            every old-to-new pair of this remapping. New identifiers come from the edit,
            never repeating one that the map already hands out. */
        static void remapIDs (juce::ValueTree&, Edit&, IDMap* oldToNew = nullptr);

        /** The same, with new identifiers from the given generator. */
        static void remapIDs (juce::ValueTree&, const Generator&, IDMap* oldToNew = nullptr);

        /** The same over an XML element and its descendants, writing attribute text; every
            distinct old text gets a new identifier from the generator. */
        static void remapIDsInXml (juce::XmlElement&, const Generator&);

        /** Installed by the host at start-up, before any remapping, to remap properties that
            the engine does not know. Called for every property of every tree remapped, after
            the engine's own rewrite of it. */
        static std::function<void (juce::ValueTree&, const juce::Identifier& property, const RemapTable&)> externalTreeRemapHook;

        /** As externalTreeRemapHook, for every attribute of every element of an XML remapping. */
        static std::function<void (juce::XmlElement&, const juce::Identifier& attribute, const RemapTable&)> externalXmlRemapHook;

        //==============================================================================
        constexpr std::uint64_t getRawID() const noexcept { return rawID; }
        constexpr bool isValid() const noexcept { return rawID != 0; }
        constexpr bool isInvalid() const noexcept { return rawID == 0; }

        constexpr bool operator== (const EditItemID&) const = default;
        constexpr auto operator<=> (const EditItemID&) const = default;

    private:
        std::uint64_t rawID = 0;
    };

    //==============================================================================
    /** Hands out new identifiers of one edit, never one it handed out before nor one that
        the given old-to-new map already uses as a new identifier. Copies share nothing:
        keep one instance (for example inside an EditItemID::Generator) for a whole job. */
    class MultipleNewIDGenerator
    {
    public:
        explicit MultipleNewIDGenerator (Edit&, const EditItemID::IDMap* oldToNew = nullptr);

        EditItemID operator()();

    private:
        Edit& edit;
        std::vector<EditItemID> idsToAvoid;
    };

    //==============================================================================
    /** The first pass of a remapping: gives every distinct non-empty "id" and "groupID" text
        of the element and its descendants an entry in the table, calling the generator once
        for each text that has no new identifier yet, in document order. */
    void gatherNewIDs (const juce::XmlElement&, EditItemID::RemapTable&, const EditItemID::Generator&);

    /** The same over a tree's properties; a text whose number the old-to-new map holds takes
        the map's new identifier instead of calling the generator. */
    void gatherNewIDs (const juce::ValueTree&, EditItemID::RemapTable&, const EditItemID::IDMap* oldToNew, const EditItemID::Generator&);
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
