// The compact binary form of values and types, and the description of a type as
// an ordinary object value.

#include "plenk_ValueInternal.h"

namespace plenk::value
{
    using detail::TypeAccess;

    namespace
    {
        [[noreturn]] void throwMalformed()
        {
            throwError ("Malformed data");
        }

        [[noreturn]] void throwNestingTooDeep()
        {
            throwError ("Nesting is too deep");
        }

        size_t bytesLeft (const InputData& input) noexcept
        {
            return input.start < input.end ? static_cast<size_t> (input.end - input.start) : 0;
        }

        uint8_t readByte (InputData& input)
        {
            if (bytesLeft (input) == 0)
                throwMalformed();

            return *input.start++;
        }

        // Text up to the next zero byte, which must come before the end.
        std::string_view readZeroTerminated (InputData& input)
        {
            const auto available = bytesLeft (input);
            auto* start = reinterpret_cast<const char*> (input.start);
            auto* zero = available != 0 ? static_cast<const char*> (std::memchr (start, 0, available)) : nullptr;

            if (zero == nullptr)
                throwMalformed();

            input.start += (zero - start) + 1;
            return { start, static_cast<size_t> (zero - start) };
        }

        size_t getVarUInt32Size (uint32_t value) noexcept
        {
            size_t n = 1;

            while (value > 127)
            {
                value >>= 7;
                ++n;
            }

            return n;
        }

        uint8_t codeForPrimitive (Kind k)
        {
            switch (k)
            {
                case Kind::int32:
                    return 1;
                case Kind::int64:
                    return 2;
                case Kind::float32:
                    return 3;
                case Kind::float64:
                    return 4;
                case Kind::boolean:
                    return 5;

                case Kind::void_:
                case Kind::string:
                case Kind::vector:
                case Kind::primitiveArray:
                case Kind::object:
                case Kind::complexArray:
                default:
                    throwError ("Invalid type");
            }
        }

        Kind primitiveForCode (uint8_t code)
        {
            static constexpr Kind kinds[] = { Kind::void_, Kind::int32, Kind::int64, Kind::float32, Kind::float64, Kind::boolean };
            return kinds[code];
        }

        void appendText (std::vector<uint8_t>& destination, std::string_view text)
        {
            destination.insert (destination.end(), text.begin(), text.end());
            destination.push_back (0);
        }

        Type readType (InputData& input, int depth)
        {
            const auto code = readByte (input);

            switch (code)
            {
                case 0:
                    return Type::createVoid();
                case 1:
                    return Type::createInt32();
                case 2:
                    return Type::createInt64();
                case 3:
                    return Type::createFloat32();
                case 4:
                    return Type::createFloat64();
                case 5:
                    return Type::createBool();
                case 9:
                    return Type::createString();

                case 6:
                {
                    const auto count = readVarUInt32 (input);

                    if (count > maxNumVectorElements)
                        throwMalformed();

                    const auto elementCode = readByte (input);

                    if (elementCode < 1 || elementCode > 5)
                        throwMalformed();

                    return Type::createVector (primitiveForCode (elementCode), count);
                }

                case 7:
                {
                    if (depth >= maxNestingDepth)
                        throwNestingTooDeep();

                    const auto numGroups = readVarUInt32 (input);
                    auto result = Type::createEmptyArray();
                    uint64_t total = 0;

                    for (uint32_t i = 0; i < numGroups; ++i)
                    {
                        const auto repetitions = readVarUInt32 (input);
                        total += repetitions;

                        if (total > maxNumSerialisedArrayElements)
                            throwMalformed();

                        result.addArrayElements (readType (input, depth + 1), repetitions);
                    }

                    return result;
                }

                case 8:
                {
                    if (depth >= maxNestingDepth)
                        throwNestingTooDeep();

                    const auto numMembers = readVarUInt32 (input);
                    auto result = Type::createObject (readZeroTerminated (input));

                    for (uint32_t i = 0; i < numMembers; ++i)
                    {
                        auto memberType = readType (input, depth + 1);
                        result.addMember (readZeroTerminated (input), memberType);
                    }

                    return result;
                }

                default:
                    throwMalformed();
            }
        }
    } // namespace

    //==============================================================================
    void appendVarUInt32 (std::vector<uint8_t>& destination, uint32_t value)
    {
        while (value > 127)
        {
            destination.push_back (static_cast<uint8_t> ((value & 0x7F) | 0x80));
            value >>= 7;
        }

        destination.push_back (static_cast<uint8_t> (value));
    }

    uint32_t readVarUInt32 (InputData& input)
    {
        uint32_t result = 0;

        for (int shift = 0; shift <= 28; shift += 7)
        {
            const auto byte = readByte (input);

            if (shift == 28 && byte > 15)
                throwMalformed();

            result |= static_cast<uint32_t> (byte & 0x7F) << shift;

            if (byte < 128)
                return result;
        }

        throwMalformed();
    }

    //==============================================================================
    void Type::serialise (std::vector<uint8_t>& destination) const
    {
        switch (kind)
        {
            case Kind::void_:
                destination.push_back (0);
                break;
            case Kind::int32:
                destination.push_back (1);
                break;
            case Kind::int64:
                destination.push_back (2);
                break;
            case Kind::float32:
                destination.push_back (3);
                break;
            case Kind::float64:
                destination.push_back (4);
                break;
            case Kind::boolean:
                destination.push_back (5);
                break;
            case Kind::string:
                destination.push_back (9);
                break;

            case Kind::vector:
                destination.push_back (6);
                appendVarUInt32 (destination, content.fixed.numElements);
                destination.push_back (codeForPrimitive (content.fixed.elementKind));
                break;

            case Kind::primitiveArray:
                destination.push_back (7);

                if (content.fixed.numElements == 0)
                {
                    appendVarUInt32 (destination, 0);
                }
                else
                {
                    appendVarUInt32 (destination, 1);
                    appendVarUInt32 (destination, content.fixed.numElements);
                    getElementType().serialise (destination);
                }
                break;

            case Kind::complexArray:
            {
                auto& groups = content.complexArray->groups;
                destination.push_back (7);
                appendVarUInt32 (destination, static_cast<uint32_t> (groups.size()));

                for (auto& g : groups)
                {
                    appendVarUInt32 (destination, g.repetitions);
                    g.elementType.serialise (destination);
                }
                break;
            }

            case Kind::object:
            {
                auto& record = *content.object;
                destination.push_back (8);
                appendVarUInt32 (destination, static_cast<uint32_t> (record.members.size()));
                appendText (destination, record.className);

                for (auto& m : record.members)
                {
                    m.type.serialise (destination);
                    appendText (destination, m.name);
                }
                break;
            }

            default:
                throwError ("Invalid type");
        }
    }

    std::vector<uint8_t> Type::serialise() const
    {
        std::vector<uint8_t> result;
        result.reserve (getSerialisedSize());
        serialise (result);
        return result;
    }

    size_t Type::getSerialisedSize() const
    {
        switch (kind)
        {
            case Kind::void_:
            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
                return 1;

            case Kind::vector:
                return 2 + getVarUInt32Size (content.fixed.numElements);

            case Kind::primitiveArray:
                if (content.fixed.numElements == 0)
                    return 2;

                return 2 + getVarUInt32Size (content.fixed.numElements) + getElementType().getSerialisedSize();

            case Kind::complexArray:
            {
                auto& groups = content.complexArray->groups;
                size_t total = 1 + getVarUInt32Size (static_cast<uint32_t> (groups.size()));

                for (auto& g : groups)
                    total += getVarUInt32Size (g.repetitions) + g.elementType.getSerialisedSize();

                return total;
            }

            case Kind::object:
            {
                auto& record = *content.object;
                size_t total = 1 + getVarUInt32Size (static_cast<uint32_t> (record.members.size())) + record.className.size() + 1;

                for (auto& m : record.members)
                    total += m.type.getSerialisedSize() + m.name.size() + 1;

                return total;
            }

            default:
                throwError ("Invalid type");
        }
    }

    Type Type::deserialise (InputData& input)
    {
        return readType (input, 0);
    }

    //==============================================================================
    std::vector<uint8_t> Value::serialise() const
    {
        auto& type = view.type;
        const auto dictionarySize = dictionary.getRawDataSize();

        std::vector<uint8_t> result;
        result.reserve (type.getSerialisedSize() + packedData.size() + (dictionarySize != 0 ? dictionarySize + 5 : 0));
        type.serialise (result);

        if (! type.isVoid())
            result.insert (result.end(), packedData.begin(), packedData.end());

        if (dictionarySize != 0)
        {
            appendVarUInt32 (result, static_cast<uint32_t> (dictionarySize));
            auto* raw = reinterpret_cast<const uint8_t*> (dictionary.getRawData());
            result.insert (result.end(), raw, raw + dictionarySize);
        }

        return result;
    }

    Value Value::deserialise (InputData& input)
    {
        auto type = Type::deserialise (input);
        const auto size = type.getValueDataSize();

        if (bytesLeft (input) < size)
            throwMalformed();

        Value result (type, input.start, size);
        input.start += size;

        if (bytesLeft (input) != 0)
        {
            const auto blockSize = readVarUInt32 (input);

            // Every text in the block ends with a zero byte.
            if (bytesLeft (input) < blockSize || (blockSize != 0 && input.start[blockSize - 1] != 0))
                throwMalformed();

            result.dictionary.setRawData (input.start, blockSize);
            input.start += blockSize;
        }

        return result;
    }

    void ValueView::deserialise (InputData& input, const std::function<void (const ValueView&)>& handler)
    {
        auto type = Type::deserialise (input);
        const auto size = type.getValueDataSize();

        if (bytesLeft (input) < size)
            throwMalformed();

        auto* data = const_cast<uint8_t*> (input.start);
        input.start += size;

        // Without a block, the only text the data can name is the empty one (handle 0).
        SerialisedStringDictionary dictionary;

        if (bytesLeft (input) != 0 && type.usesStrings())
        {
            const auto blockSize = readVarUInt32 (input);

            if (blockSize == 0 || bytesLeft (input) < blockSize || input.start[blockSize - 1] != 0)
                throwMalformed();

            dictionary = SerialisedStringDictionary (input.start, blockSize);
            input.start += blockSize;
        }

        handler (ValueView (std::move (type), size != 0 ? data : nullptr, &dictionary));
    }

    //==============================================================================
    StringDictionary::Handle SerialisedStringDictionary::getHandleForString (std::string_view)
    {
        throwError ("Cannot add strings to a serialised string dictionary");
    }

    std::string_view SerialisedStringDictionary::getStringForHandle (Handle handle) const
    {
        if (handle.handle == 0)
            return {};

        const auto offset = static_cast<size_t> (handle.handle - 1);

        if (offset >= size)
            throwMalformed();

        auto* start = data + offset;
        auto* zero = static_cast<const char*> (std::memchr (start, 0, size - offset));
        return { start, zero != nullptr ? static_cast<size_t> (zero - start) : size - offset };
    }

    //==============================================================================
    namespace
    {
        const char* getKindName (Kind k)
        {
            switch (k)
            {
                case Kind::void_:
                    return "void";
                case Kind::int32:
                    return "int32";
                case Kind::int64:
                    return "int64";
                case Kind::float32:
                    return "float32";
                case Kind::float64:
                    return "float64";
                case Kind::boolean:
                    return "bool";
                case Kind::string:
                    return "string";
                case Kind::vector:
                    return "vector";
                case Kind::primitiveArray:
                case Kind::complexArray:
                    return "array";
                case Kind::object:
                    return "object";
                default:
                    throwError ("Invalid type");
            }
        }

        Value describe (const Type& type)
        {
            auto description = Value::createObject ({});
            description.addMember ("type", getKindName (type.getKind()));

            switch (type.getKind())
            {
                case Kind::vector:
                case Kind::primitiveArray:
                {
                    const auto elementType = type.getElementType();
                    description.addMember ("element", describe (elementType));
                    description.addMember ("size", static_cast<int32_t> (type.getNumElements()));
                    break;
                }

                case Kind::complexArray:
                {
                    auto& groups = TypeAccess::groups (type);

                    if (! groups.empty())
                    {
                        auto list = Value::createEmptyArray();

                        for (auto& g : groups)
                        {
                            auto group = Value::createObject ({});
                            group.addMember ("type", describe (g.elementType));
                            group.addMember ("size", static_cast<int32_t> (g.repetitions));
                            list.addArrayElement (group);
                        }

                        description.addMember ("types", list);
                    }
                    break;
                }

                case Kind::object:
                {
                    const auto className = type.getObjectClassName();

                    if (! className.empty())
                        description.addMember ("class", className);

                    auto& members = TypeAccess::members (type);

                    if (! members.empty())
                    {
                        auto memberList = Value::createObject ({});

                        for (auto& m : members)
                            memberList.addMember (m.name, describe (m.type));

                        description.addMember ("members", memberList);
                    }
                    break;
                }

                case Kind::void_:
                case Kind::int32:
                case Kind::int64:
                case Kind::float32:
                case Kind::float64:
                case Kind::boolean:
                case Kind::string:
                default:
                    break;
            }

            return description;
        }

        [[noreturn]] void throwNotADescription()
        {
            throwError ("This value doesn't match the format generated by Type::toValue()");
        }

        bool hasMember (const ValueView& object, std::string_view name)
        {
            return object.getType().getObjectMemberIndex (name) >= 0;
        }

        uint32_t readCount (const ValueView& v)
        {
            const auto n = v.readAsInt32();

            if (n < 0)
                throwError ("Value out of range");

            return static_cast<uint32_t> (n);
        }

        Type readDescription (const ValueView& description, int depth)
        {
            if (! description.isObject() || ! hasMember (description, "type"))
                throwNotADescription();

            const auto name = description["type"].readAsString();

            if (name == "void")
                return Type::createVoid();
            if (name == "int32")
                return Type::createInt32();
            if (name == "int64")
                return Type::createInt64();
            if (name == "float32")
                return Type::createFloat32();
            if (name == "float64")
                return Type::createFloat64();
            if (name == "bool")
                return Type::createBool();
            if (name == "string")
                return Type::createString();

            if (name == "vector")
            {
                const auto elementType = readDescription (description["element"], depth + 1);

                if (! elementType.isPrimitive())
                    throwError ("Vectors can only contain primitive elements");

                const auto size = readCount (description["size"]);

                if (size > maxNumVectorElements)
                    throwError ("Too many vector elements");

                return Type::createVector (elementType.getKind(), size);
            }

            if (name == "array")
            {
                if (depth >= maxNestingDepth)
                    throwNestingTooDeep();

                if (hasMember (description, "element"))
                {
                    const auto elementType = readDescription (description["element"], depth + 1);
                    const auto size = readCount (description["size"]);

                    // Only a primitive array of void elements (an empty array and what grows
                    // from it) is described with a void element: build that same type, not
                    // the complex array that createArray makes of void elements.
                    if (elementType.isVoid())
                    {
                        if (size > maxNumArrayElements)
                            throwError ("Too many array elements");

                        auto result = Type::createEmptyArray();
                        result.addArrayElements (elementType, size);
                        return result;
                    }

                    return Type::createArray (elementType, size);
                }

                if (hasMember (description, "types"))
                {
                    auto result = Type::createEmptyArray();

                    for (auto group : description["types"])
                    {
                        const auto repetitions = readCount (group["size"]);
                        result.addArrayElements (readDescription (group["type"], depth + 1), repetitions);
                    }

                    return result;
                }

                throwNotADescription();
            }

            if (name == "object")
            {
                if (depth >= maxNestingDepth)
                    throwNestingTooDeep();

                std::string_view className;

                if (hasMember (description, "class"))
                    className = description["class"].readAsString();

                auto result = Type::createObject (className);

                if (hasMember (description, "members"))
                {
                    const auto members = description["members"];

                    if (! members.isObject())
                        throwError ("This value is not an object");

                    for (auto i = members.begin(); i != members.end(); ++i)
                        result.addMember (i.getName(), readDescription (*i, depth + 1));
                }

                return result;
            }

            throwNotADescription();
        }
    } // namespace

    Value Type::toValue() const
    {
        return describe (*this);
    }

    Type Type::fromValue (const ValueView& description)
    {
        return readDescription (description, 0);
    }
} // namespace plenk::value
