#include "../PlenkTestHelpers.h"

using namespace plenk::value;
using plenk::test::bytes;
using plenk::test::inputOf;
using plenk::test::valueErrorOf;

namespace
{
    Value sampleValue()
    {
        return plenk::json::parse (R"({"name": "sample", "n": 3, "list": [1, 2.5, "x", true, null, {"inner": "y"}], "empty": [], "nums": [1, 2, 3]})");
    }

    std::string typeErrorOf (const std::vector<uint8_t>& data)
    {
        return valueErrorOf ([&]
                             {
            auto input = inputOf (data);
            Type::deserialise (input); });
    }

    std::string valueErrorOfBytes (const std::vector<uint8_t>& data)
    {
        return valueErrorOf ([&]
                             {
            auto input = inputOf (data);
            Value::deserialise (input); });
    }

    std::string describe (const Type& t)
    {
        return plenk::json::toString (t.toValue());
    }

    std::string descriptionErrorOf (std::string_view json)
    {
        return valueErrorOf ([&]
                             { Type::fromValue (plenk::json::parse (json)); });
    }
} // namespace

TEST (ValueSerialisationTests, VariableLengthCountsTakeOneToFiveBytes)
{
    const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
        { 0, bytes ({ 0x00 }) },
        { 127, bytes ({ 0x7F }) },
        { 128, bytes ({ 0x80, 0x01 }) },
        { 300, bytes ({ 0xAC, 0x02 }) },
        { 0xFFFFFFFF, bytes ({ 0xFF, 0xFF, 0xFF, 0xFF, 0x0F }) },
    };

    for (auto& [number, expected] : cases)
    {
        std::vector<uint8_t> written;
        appendVarUInt32 (written, number);
        EXPECT_EQ (written, expected);

        auto input = inputOf (written);
        EXPECT_EQ (readVarUInt32 (input), number);
        EXPECT_EQ (input.start, input.end);
    }

    for (auto& bad : { bytes ({ 0xFF, 0xFF, 0xFF, 0xFF, 0x10 }), bytes ({ 0x80 }), bytes ({}) })
        EXPECT_EQ (valueErrorOf ([&]
                                 { auto input = inputOf (bad); readVarUInt32 (input); }),
                   "Malformed data");
}

TEST (ValueSerialisationTests, WritesTheCompactForm)
{
    EXPECT_EQ (Value::createInt32 (5).serialise(), bytes ({ 0x01, 0x05, 0, 0, 0 }));
    EXPECT_EQ (Value::createString ("ab").serialise(), bytes ({ 0x09, 0x01, 0, 0, 0, 0x03, 'a', 'b', 0 }));
    EXPECT_EQ (Value().serialise(), bytes ({ 0x00 }));
    EXPECT_EQ (Type::createVector (Kind::float32, 3).serialise(), bytes ({ 0x06, 0x03, 0x03 }));
    EXPECT_EQ (Type::createEmptyArray().serialise(), bytes ({ 0x07, 0x00 }));
    EXPECT_EQ (Type::createArray (Type::createVector (Kind::int64, 2), 300).serialise(), bytes ({ 0x07, 0x01, 0xAC, 0x02, 0x06, 0x02, 0x02 }));

    auto object = Type::createObject ("P");
    object.addMember ("x", Type::createInt64());
    object.addMember ("s", Type::createString());
    EXPECT_EQ (object.serialise(), bytes ({ 0x08, 0x02, 'P', 0, 0x02, 'x', 0, 0x09, 's', 0 }));

    for (auto& t : { object, Type::createEmptyArray(), Type::createVector (Kind::boolean, 7), sampleValue().getType() })
        EXPECT_EQ (t.getSerialisedSize(), t.serialise().size());
}

TEST (ValueSerialisationTests, ValuesAndTypesReadBackEqual)
{
    const auto original = sampleValue();
    const auto serialised = original.serialise();

    auto input = inputOf (serialised);
    const auto copy = Value::deserialise (input);
    EXPECT_EQ (input.start, input.end);
    EXPECT_EQ (copy.getType(), original.getType());
    EXPECT_EQ (plenk::json::toString (copy), plenk::json::toString (original));
    EXPECT_EQ (copy.serialise(), serialised);

    const auto serialisedType = original.getType().serialise();
    auto typeInput = inputOf (serialisedType);
    EXPECT_EQ (Type::deserialise (typeInput), original.getType());

    // An empty array and an empty run of a typed array both read back as arrays.
    const auto emptyArray = bytes ({ 0x07, 0x00 });
    auto emptyInput = inputOf (emptyArray);
    EXPECT_EQ (Type::deserialise (emptyInput), Type::createEmptyArray());
    const auto noIntsData = bytes ({ 0x07, 0x01, 0x00, 0x01 });
    auto noInts = inputOf (noIntsData);
    EXPECT_EQ (Type::deserialise (noInts), Type::createArray (Type::createInt32(), 0));
}

TEST (ValueSerialisationTests, ReadsViewsInPlace)
{
    const auto serialised = sampleValue().serialise();
    auto input = inputOf (serialised);
    bool called = false;

    ValueView::deserialise (input, [&] (const ValueView& v)
                            {
                                called = true;
                                EXPECT_GE (static_cast<const uint8_t*> (v.getRawData()), serialised.data());
                                EXPECT_LT (static_cast<const uint8_t*> (v.getRawData()), serialised.data() + serialised.size());
                                EXPECT_EQ (v["name"].readAsString(), "sample");
                                EXPECT_EQ (v["list"][5]["inner"].readAsString(), "y");
                                EXPECT_EQ (plenk::json::toString (v), plenk::json::toString (sampleValue()));
                                EXPECT_EQ (valueErrorOf ([&] { v.getDictionary()->getHandleForString ("new"); }), "Cannot add strings to a serialised string dictionary"); });

    EXPECT_TRUE (called);
    EXPECT_EQ (input.start, input.end);

    // A value whose only text is empty has no dictionary block, and still reads.
    const auto emptyText = Value::createString ("").serialise();
    EXPECT_EQ (emptyText.size(), 5u);
    auto emptyInput = inputOf (emptyText);
    ValueView::deserialise (emptyInput, [] (const ValueView& v)
                            { EXPECT_EQ (v.readAsString(), ""); });

    // A handle outside the stored block.
    const auto badHandleData = bytes ({ 0x09, 0x09, 0, 0, 0, 0x02, 'a', 0 });
    auto badHandle = inputOf (badHandleData);
    ValueView::deserialise (badHandle, [] (const ValueView& v)
                            { EXPECT_EQ (valueErrorOf ([&]
                                                       { v.readAsString(); }),
                                         "Malformed data"); });

    const auto unterminatedData = bytes ({ 0x09, 0x01, 0, 0, 0, 0x02, 'a', 'b' });
    auto unterminated = inputOf (unterminatedData);
    EXPECT_EQ (valueErrorOf ([&]
                             { ValueView::deserialise (unterminated, [] (const ValueView&) {}); }),
               "Malformed data");
}

TEST (ValueSerialisationTests, StoredDictionaryKeepsItsHandles)
{
    const auto data = bytes ({ 0x07, 0x01, 0x02, 0x09, 1, 0, 0, 0, 3, 0, 0, 0, 0x04, 'a', 0, 'b', 0 });
    auto input = inputOf (data);
    const auto v = Value::deserialise (input);

    EXPECT_EQ (v[0].readAsString(), "a");
    EXPECT_EQ (v[1].readAsString(), "b");

    auto dictionary = v.getDictionary(); // a copy that can take new texts
    EXPECT_EQ (dictionary.getHandleForString ("b").handle, 3u);
    EXPECT_EQ (dictionary.getRawDataSize(), 4u);
}

TEST (ValueSerialisationTests, MalformedInputFails)
{
    std::vector<uint8_t> tooManyElements = { 0x07, 0x02 };
    appendVarUInt32 (tooManyElements, 1048575);
    tooManyElements.push_back (0x01);
    appendVarUInt32 (tooManyElements, 2);
    tooManyElements.push_back (0x01);

    std::vector<uint8_t> oneTooLargeGroup = { 0x07, 0x01 };
    appendVarUInt32 (oneTooLargeGroup, 1048576);
    oneTooLargeGroup.push_back (0x01);

    const std::pair<std::vector<uint8_t>, const char*> typeCases[] = {
        { bytes ({}), "Malformed data" },
        { bytes ({ 0x0A }), "Malformed data" },
        { bytes ({ 0x06, 0x81, 0x02, 0x01 }), "Malformed data" }, // a vector of 257
        { bytes ({ 0x06, 0x02, 0x09 }), "Malformed data" },       // a vector of strings
        { bytes ({ 0x06, 0x02, 0x00 }), "Malformed data" },
        { bytes ({ 0x06, 0x02 }), "Malformed data" },
        { tooManyElements, "Malformed data" },
        { oneTooLargeGroup, "Too many array elements" },
        { bytes ({ 0x07, 0x02, 0x01, 0x01 }), "Malformed data" },
        { bytes ({ 0x07, 0x80 }), "Malformed data" },
        { bytes ({ 0x08, 0x01, 'P' }), "Malformed data" },
        { bytes ({ 0x08, 0x01, 'P', 0, 0x01, 'x' }), "Malformed data" },
        { bytes ({ 0x08, 0x02, 0, 0x01, 'x', 0, 0x02, 'x', 0 }), "This object already contains a member with the given name" },
    };

    for (auto& [data, message] : typeCases)
        EXPECT_EQ (typeErrorOf (data), message);

    EXPECT_EQ (valueErrorOfBytes (bytes ({ 0x02, 1, 2, 3 })), "Malformed data");
    EXPECT_EQ (valueErrorOfBytes (bytes ({ 0x09, 1, 0, 0, 0, 0x05, 'a', 0 })), "Malformed data");
    EXPECT_EQ (valueErrorOfBytes (bytes ({ 0x09, 1, 0, 0, 0, 0x02, 'a', 'b' })), "Malformed data");
}

TEST (ValueSerialisationTests, EveryTruncationFails)
{
    const auto serialised = sampleValue().serialise();
    const auto type = sampleValue().getType();
    const auto typeAndData = type.getSerialisedSize() + type.getValueDataSize();
    ASSERT_LT (typeAndData, serialised.size());

    for (size_t length = 0; length < serialised.size(); ++length)
    {
        const std::vector<uint8_t> prefix (serialised.begin(), serialised.begin() + static_cast<std::ptrdiff_t> (length));

        // A value cut just after its data is complete without its dictionary.
        EXPECT_EQ (valueErrorOfBytes (prefix), length == typeAndData ? "(no error)" : "Malformed data") << "length " << length;

        auto input = inputOf (prefix);
        const auto viewError = valueErrorOf ([&]
                                             { ValueView::deserialise (input, [] (const ValueView&) {}); });
        EXPECT_EQ (viewError, length == typeAndData ? "(no error)" : "Malformed data") << "length " << length;
    }
}

TEST (ValueSerialisationTests, DataSizesBeyondTheAddressRangeFail)
{
    // Arrays of a million arrays of a million arrays of a million 2 KB vectors: the
    // data size does not fit 64 bits, and must not wrap round to a small one.
    std::vector<uint8_t> data;

    for (int i = 0; i < 3; ++i)
    {
        data.insert (data.end(), { 0x07, 0x01 });
        appendVarUInt32 (data, 1000000);
    }

    data.insert (data.end(), { 0x06, 0x80, 0x02, 0x02 });
    data.resize (data.size() + 64, 0);

    auto typeInput = inputOf (data);
    EXPECT_EQ (Type::deserialise (typeInput).getValueDataSize(), std::numeric_limits<size_t>::max());
    EXPECT_EQ (valueErrorOfBytes (data), "Malformed data");
}

TEST (ValueSerialisationTests, DeeplyNestedTypesAreRefused)
{
    auto nested = [] (int depth)
    {
        std::vector<uint8_t> data;

        for (int i = 0; i < depth; ++i)
            data.insert (data.end(), { 0x07, 0x01, 0x01 });

        data.push_back (0x01);
        return data;
    };

    const auto deepest = nested (maxNestingDepth);
    auto input = inputOf (deepest);
    EXPECT_TRUE (Type::deserialise (input).isComplexArray());
    EXPECT_EQ (typeErrorOf (nested (maxNestingDepth + 1)), "Nesting is too deep");
    EXPECT_EQ (typeErrorOf (nested (200000)), "Nesting is too deep");

    std::vector<uint8_t> objects;

    for (int i = 0; i < 100000; ++i)
        objects.insert (objects.end(), { 0x08, 0x01, 0 });

    EXPECT_EQ (typeErrorOf (objects), "Nesting is too deep");
}

TEST (TypeDescriptionTests, DescribesTypesAsObjects)
{
    EXPECT_EQ (describe (Type::createArray (Type::createVector (Kind::float64, 2), 4)),
               R"({"type": "array", "element": {"type": "vector", "element": {"type": "float64"}, "size": 2}, "size": 4})");

    auto mixed = Type::createEmptyArray();
    mixed.addArrayElements (Type::createInt32(), 2);
    mixed.addArrayElements (Type::createString(), 1);
    EXPECT_EQ (describe (mixed), R"({"type": "array", "types": [{"type": {"type": "int32"}, "size": 2}, {"type": {"type": "string"}, "size": 1}]})");

    auto object = Type::createObject ("Point");
    object.addMember ("x", Type::createFloat32());
    object.addMember ("on", Type::createBool());
    EXPECT_EQ (describe (object), R"({"type": "object", "class": "Point", "members": {"x": {"type": "float32"}, "on": {"type": "bool"}}})");
    EXPECT_EQ (describe (Type::createObject ({})), R"({"type": "object"})");
    EXPECT_EQ (describe (Type()), R"({"type": "void"})");
}

TEST (TypeDescriptionTests, DescriptionsReadBackToEqualTypes)
{
    auto object = Type::createObject ("C");
    object.addMember ("list", sampleValue().getType());
    object.addMember ("vec", Type::createVector (Kind::int64, 3));

    const Type types[] = {
        Type(),
        Type::createInt32(),
        Type::createInt64(),
        Type::createFloat32(),
        Type::createFloat64(),
        Type::createBool(),
        Type::createString(),
        Type::createVector (Kind::boolean, 0),
        Type::createEmptyArray(),
        Type::createArray (Type::createVector (Kind::float64, 2), 4),
        Type::createArray (Type::createString(), 0),
        Type::createObject ({}),
        object,
        sampleValue().getType(),
    };

    for (auto& t : types)
    {
        EXPECT_EQ (Type::fromValue (t.toValue()), t) << describe (t);

        // Also through JSON text.
        EXPECT_EQ (Type::fromValue (plenk::json::parse (describe (t))), t) << describe (t);
    }
}

TEST (TypeDescriptionTests, BadDescriptionsFail)
{
    const char* const notADescription = "This value doesn't match the format generated by Type::toValue()";

    const std::pair<const char*, const char*> cases[] = {
        { R"({})", notADescription },
        { R"([1])", notADescription },
        { R"({"type": "map"})", notADescription },
        { R"({"type": 5})", "Value is not a string" },
        { R"({"type": "vector", "element": {"type": "string"}, "size": 2})", "Vectors can only contain primitive elements" },
        { R"({"type": "vector", "size": 2})", notADescription },
        { R"({"type": "vector", "element": {"type": "int32"}, "size": -1})", "Value out of range" },
        { R"({"type": "vector", "element": {"type": "int32"}, "size": 257})", "Too many vector elements" },
        { R"({"type": "vector", "element": {"type": "int32"}})", "Cannot convert this value to a numeric type" },
        { R"({"type": "array"})", notADescription },
        { R"({"type": "array", "element": {"type": "int32"}, "size": 1048576})", "Too many array elements" },
        { R"({"type": "array", "element": {"type": "int32"}, "size": -3})", "Value out of range" },
        { R"({"type": "array", "types": [{"type": {"type": "int32"}, "size": -2}]})", "Value out of range" },
        { R"({"type": "object", "members": 5})", "This value is not an object" },
        { R"({"type": "object", "class": 5})", "Value is not a string" },
    };

    for (auto& [json, message] : cases)
        EXPECT_EQ (descriptionErrorOf (json), message) << json;

    int32_t notAString = 1;
    auto withoutDictionary = Type::createObject ({});
    withoutDictionary.addMember ("type", Type::createInt32());
    EXPECT_EQ (valueErrorOf ([&]
                             { Type::fromValue (ValueView (withoutDictionary, &notAString, nullptr)); }),
               "No string dictionary supplied");
}

TEST (TypeDescriptionTests, DeeplyNestedDescriptionsAreRefused)
{
    auto nested = [] (int depth)
    {
        auto description = Type::createInt32().toValue();

        for (int i = 0; i < depth; ++i)
        {
            auto outer = Value::createObject ({});
            outer.addMember ("type", "array");
            outer.addMember ("element", description);
            outer.addMember ("size", 1);
            description = std::move (outer);
        }

        return description;
    };

    EXPECT_TRUE (Type::fromValue (nested (maxNestingDepth)).isComplexArray());
    EXPECT_EQ (valueErrorOf ([&]
                             { Type::fromValue (nested (maxNestingDepth + 1)); }),
               "Nesting is too deep");
}
