#include "../PlenkTestHelpers.h"

using namespace plenk::value;
using plenk::test::valueErrorOf;

TEST (TypeTests, VectorsHoldUpTo256PrimitiveElements)
{
    const auto v = Type::createVector (Kind::float32, 256);
    EXPECT_TRUE (v.isVector());
    EXPECT_EQ (v.getNumElements(), 256u);
    EXPECT_EQ (v.getValueDataSize(), 1024u);
    EXPECT_EQ (Type::createVector (Kind::int64, 0).getValueDataSize(), 0u);

    EXPECT_EQ (valueErrorOf ([]
                             { Type::createVector (Kind::float32, 257); }),
               "Too many vector elements");
    EXPECT_EQ (valueErrorOf ([]
                             { Type::createVector (Kind::string, 2); }),
               "Vectors can only contain primitive elements");
}

TEST (TypeTests, CreateArrayClassifiesItsElementType)
{
    struct Case
    {
        Type element;
        Kind expected;
    };

    const Case cases[] = {
        { Type::createInt32(), Kind::primitiveArray },
        { Type::createBool(), Kind::primitiveArray },
        { Type::createVector (Kind::float64, 3), Kind::primitiveArray },
        { Type::createVector (Kind::float64, 0), Kind::complexArray }, // an empty vector is no primitive
        { Type::createVoid(), Kind::complexArray },
        { Type::createString(), Kind::complexArray },
        { Type::createObject ("X"), Kind::complexArray },
        { Type::createArray (Type::createInt32(), 2), Kind::complexArray },
    };

    for (auto& c : cases)
    {
        const auto a = Type::createArray (c.element, 5);
        EXPECT_EQ (a.getKind(), c.expected);
        EXPECT_EQ (a.getNumElements(), 5u);
        EXPECT_EQ (a.getElementType(), c.element);
        EXPECT_EQ (a.getValueDataSize(), 5 * c.element.getValueDataSize());
    }

    // A complex array of zero elements still has its one group.
    const auto none = Type::createArray (Type::createString(), 0);
    EXPECT_TRUE (none.isComplexArray());
    EXPECT_EQ (none.getNumElements(), 0u);
    EXPECT_EQ (none.getElementType(), Type::createString());
}

TEST (TypeTests, ArrayElementLimits)
{
    const auto largest = Type::createArray (Type::createInt32(), 1048575);
    EXPECT_TRUE (largest.isPrimitiveArray());
    EXPECT_EQ (largest.getValueDataSize(), 4194300u);

    EXPECT_EQ (valueErrorOf ([]
                             { Type::createArray (Type::createInt32(), 1048576); }),
               "Too many array elements");

    // Growing by elements of the same type is not limited.
    auto grown = largest;
    grown.addArrayElements (Type::createInt32(), 10);
    EXPECT_EQ (grown.getNumElements(), 1048585u);
    EXPECT_EQ (largest.getNumElements(), 1048575u);
}

TEST (TypeTests, ArrayOfVectorsIsPrimitive)
{
    const auto a = Type::createArray (Type::createVector (Kind::float32, 2), 3);
    EXPECT_TRUE (a.isPrimitiveArray());
    EXPECT_EQ (a.getValueDataSize(), 24u);

    const auto element = a.getElementTypeAndOffset (2);
    EXPECT_EQ (element.elementType, Type::createVector (Kind::float32, 2));
    EXPECT_EQ (element.offset, 16u);
    EXPECT_EQ (valueErrorOf ([&]
                             { a.getElementTypeAndOffset (3); }),
               "Index out of range");
}

TEST (TypeTests, AddingArrayElementsKeepsRunsOfEqualTypes)
{
    auto a = Type::createEmptyArray();
    a.addArrayElements (Type::createInt64(), 1);
    a.addArrayElements (Type::createInt64(), 1);
    EXPECT_TRUE (a.isPrimitiveArray());

    a.addArrayElements (Type::createString(), 1);
    a.addArrayElements (Type::createInt64(), 1);
    EXPECT_TRUE (a.isComplexArray());
    EXPECT_EQ (a.getNumElements(), 4u);

    // Groups (2 x int64), (1 x string), (1 x int64).
    EXPECT_EQ (a.serialise(), plenk::test::bytes ({ 7, 3, 2, 2, 1, 9, 1, 2 }));

    const size_t expectedOffsets[] = { 0, 8, 16, 20 };
    const Type expectedTypes[] = { Type::createInt64(), Type::createInt64(), Type::createString(), Type::createInt64() };

    for (uint32_t i = 0; i < 4; ++i)
    {
        const auto e = a.getElementTypeAndOffset (i);
        EXPECT_EQ (e.offset, expectedOffsets[i]);
        EXPECT_EQ (e.elementType, expectedTypes[i]);
    }

    EXPECT_EQ (a.getValueDataSize(), 28u);
    EXPECT_EQ (valueErrorOf ([&]
                             { a.getElementType(); }),
               "This array does not contain a single element type");
    EXPECT_EQ (valueErrorOf ([&]
                             { a.getElementTypeAndOffset (4); }),
               "Index out of range");

    auto voids = Type::createEmptyArray();
    voids.addArrayElements (Type::createVoid(), 3);
    EXPECT_TRUE (voids.isPrimitiveArray());
    EXPECT_EQ (voids.getNumElements(), 3u);
    EXPECT_EQ (voids.getValueDataSize(), 0u);

    auto notAnArray = Type::createVector (Kind::int32, 2);
    EXPECT_EQ (valueErrorOf ([&]
                             { notAnArray.addArrayElements (Type::createInt32(), 1); }),
               "Cannot add new elements to this type");
}

TEST (TypeTests, ObjectMembersArePackedInOrder)
{
    auto o = Type::createObject ("Thing");
    o.addMember ("a", Type::createInt32());
    o.addMember ("b", Type::createFloat64());
    o.addMember ("c", Type::createString());

    EXPECT_EQ (o.getValueDataSize(), 16u);
    EXPECT_EQ (o.getNumElements(), 3u);
    EXPECT_EQ (o.getObjectClassName(), "Thing");
    EXPECT_EQ (o.getObjectMemberIndex ("c"), 2);
    EXPECT_EQ (o.getObjectMemberIndex ("C"), -1);
    EXPECT_EQ (o.getElementTypeAndOffset (2).offset, 12u);
    EXPECT_EQ (o.getObjectMember (1).name, "b");
    EXPECT_EQ (o.getObjectMember (1).type, Type::createFloat64());
    EXPECT_EQ (valueErrorOf ([&]
                             { o.getObjectMember (3); }),
               "Index out of range");
}

TEST (TypeTests, RefusedMembersLeaveTheTypeAsItWas)
{
    auto o = Type::createObject ({});
    o.addMember ("a", Type::createInt32());
    const auto before = o;

    EXPECT_EQ (valueErrorOf ([&]
                             { o.addMember ("a", Type::createString()); }),
               "This object already contains a member with the given name");
    EXPECT_EQ (valueErrorOf ([&]
                             { o.addMember (std::string_view ("x\0y", 3), Type::createInt32()); }),
               "Object names may not contain a null character");
    EXPECT_EQ (o, before);
    EXPECT_EQ (o.getObjectMember (0).type, Type::createInt32());

    EXPECT_EQ (valueErrorOf ([]
                             { Type::createObject (std::string_view ("a\0", 2)); }),
               "Object names may not contain a null character");

    auto notAnObject = Type::createInt32();
    EXPECT_EQ (valueErrorOf ([&]
                             { notAnObject.addMember ("a", Type::createInt32()); }),
               "This type is not an object");
    EXPECT_EQ (valueErrorOf ([&]
                             { notAnObject.getObjectMemberIndex ("a"); }),
               "This type is not an object");
}

TEST (TypeTests, ObjectsWithManyMembersFindEveryNameAndRefuseRepeats)
{
    auto o = Type::createObject ({});

    for (int i = 0; i < 200; ++i)
        o.addMember ("m" + std::to_string (i), Type::createInt32());

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (o.getObjectMemberIndex ("m" + std::to_string (i)), i);

    EXPECT_EQ (o.getObjectMemberIndex ("m200"), -1);
    EXPECT_EQ (valueErrorOf ([&]
                             { o.addMember ("m57", Type::createInt32()); }),
               "This object already contains a member with the given name");

    const auto copy = o;
    EXPECT_EQ (copy.getObjectMemberIndex ("m199"), 199);
}

TEST (TypeTests, QueriesOnKindsWithoutElementsFail)
{
    EXPECT_EQ (valueErrorOf ([]
                             { Type().getNumElements(); }),
               "This type doesn't have sub-elements");
    EXPECT_EQ (Type::createString().getNumElements(), 1u);
    EXPECT_EQ (valueErrorOf ([]
                             { Type::createInt32().getElementType(); }),
               "This type is not an array or vector");
    EXPECT_EQ (valueErrorOf ([]
                             { Type::createInt32().getElementTypeAndOffset (0); }),
               "Invalid type");
    EXPECT_EQ (valueErrorOf ([]
                             { Type().getElementTypeAndOffset (0); }),
               "Invalid type");
}

TEST (TypeTests, EqualityComparesEveryDetail)
{
    auto object = [] (std::string_view className, std::string_view member, Type type)
    {
        auto o = Type::createObject (className);
        o.addMember (member, type);
        return o;
    };

    EXPECT_EQ (Type::createInt32(), Type::createInt32());
    EXPECT_NE (Type::createInt32(), Type::createInt64());
    EXPECT_NE (Type::createVector (Kind::int32, 2), Type::createVector (Kind::int32, 3));
    EXPECT_NE (Type::createVector (Kind::int32, 2), Type::createVector (Kind::float32, 2));
    EXPECT_NE (Type::createArray (Type::createVector (Kind::int32, 2), 3), Type::createArray (Type::createVector (Kind::int32, 3), 3));
    EXPECT_NE (Type::createArray (Type::createInt32(), 2), Type::createArray (Type::createInt32(), 3));
    EXPECT_EQ (object ("A", "x", Type::createString()), object ("A", "x", Type::createString()));
    EXPECT_NE (object ("A", "x", Type::createString()), object ("B", "x", Type::createString()));
    EXPECT_NE (object ("A", "x", Type::createString()), object ("A", "y", Type::createString()));
    EXPECT_NE (object ("A", "x", Type::createString()), object ("A", "x", Type::createInt32()));
    EXPECT_EQ (Type::createArray (Type::createString(), 2), Type::createArray (Type::createString(), 2));
    EXPECT_NE (Type::createArray (Type::createString(), 2), Type::createArray (Type::createString(), 1));
}

TEST (TypeTests, UsesStringsLooksThroughObjectsAndComplexArrays)
{
    auto inner = Type::createObject ({});
    inner.addMember ("s", Type::createString());
    auto outer = Type::createObject ({});
    outer.addMember ("n", Type::createInt32());
    outer.addMember ("list", Type::createArray (inner, 2));

    EXPECT_TRUE (Type::createString().usesStrings());
    EXPECT_TRUE (outer.usesStrings());
    EXPECT_FALSE (Type::createArray (Type::createInt32(), 3).usesStrings());
    EXPECT_FALSE (Type::createArray (Type::createObject ({}), 3).usesStrings());
}

TEST (TypeTests, CopiesAreIndependentAndMovesLeaveVoid)
{
    auto original = Type::createObject ("O");
    original.addMember ("a", Type::createInt32());

    auto copy = original;
    copy.addMember ("b", Type::createString());
    EXPECT_EQ (original.getNumElements(), 1u);
    EXPECT_EQ (copy.getNumElements(), 2u);

    auto array = Type::createArray (Type::createString(), 1);
    auto arrayCopy = array;
    arrayCopy.addArrayElements (Type::createString(), 4);
    EXPECT_EQ (array.getNumElements(), 1u);
    EXPECT_EQ (arrayCopy.getNumElements(), 5u);

    auto moved = std::move (copy);
    EXPECT_TRUE (copy.isVoid()); // NOLINT: a moved-from value is left void
    EXPECT_EQ (moved.getNumElements(), 2u);
}

TEST (TypeTests, ForEachStringHandleVisitsHandlesInDataOrder)
{
    auto o = Type::createObject ({});
    o.addMember ("a", Type::createString());
    o.addMember ("n", Type::createFloat64());
    auto list = Type::createArray (Type::createInt32(), 2);
    list.addArrayElements (Type::createString(), 2);
    o.addMember ("list", list);

    std::vector<uint8_t> data (o.getValueDataSize());
    std::vector<size_t> offsets;
    o.forEachStringHandle (data.data(), [&] (void* handle)
                           { offsets.push_back (static_cast<size_t> (static_cast<uint8_t*> (handle) - data.data())); });
    EXPECT_EQ (offsets, (std::vector<size_t> { 0, 20, 24 }));
}
