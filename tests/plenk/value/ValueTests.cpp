#include "../PlenkTestHelpers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace plenk::value;
using plenk::test::valueErrorOf;

namespace
{
    const char* const notNumeric = "Cannot convert this value to a numeric type";

    Value vectorOf (std::initializer_list<int32_t> elements)
    {
        std::vector<int32_t> data (elements);
        return Value (Type::createVector (Kind::int32, static_cast<uint32_t> (data.size())), data.data(), data.size() * 4);
    }

    std::string dictionaryContent (const Value& v)
    {
        auto& d = v.getDictionary();
        return std::string (d.getRawData(), d.getRawDataSize());
    }
} // namespace

TEST (ValueTests, CreatorsMakeTheirKinds)
{
    EXPECT_TRUE (Value().isVoid());
    EXPECT_EQ (Value::createInt32 (-4).readAsInt32(), -4);
    EXPECT_EQ (Value::createInt64 (1ll << 40).readAsInt64(), 1ll << 40);
    EXPECT_EQ (Value::createFloat32 (1.5f).readAsFloat32(), 1.5f);
    EXPECT_EQ (Value::createFloat64 (0.25).readAsFloat64(), 0.25);
    EXPECT_EQ (Value::createString ("hello").readAsString(), "hello");
    EXPECT_TRUE (Value::createEmptyArray().isPrimitiveArray());
    EXPECT_EQ (Value::createEmptyArray().size(), 0u);
    EXPECT_EQ (Value::createObject ("C").getObjectClassName(), "C");

    const auto b = Value::createBool (true);
    uint32_t word = 0;
    std::memcpy (&word, b.getRawData(), 4);
    EXPECT_EQ (word, 1u);

    const auto zeroed = Value (Type::createArray (Type::createInt64(), 3));
    EXPECT_EQ (zeroed.getRawDataSize(), 24u);
    EXPECT_EQ (zeroed[2].readAsInt64(), 0);
}

TEST (ValueTests, NumericReadersConvertAsTheReaderTableSays)
{
    const int32_t d32 = 99;
    const int64_t d64 = 99;
    const double dDouble = 99;
    const bool dTrue = true;

    // Numbers
    EXPECT_EQ (Value::createInt64 (0x100000005ll).readAsInt32(), 5); // low 32 bits
    EXPECT_EQ (Value::createFloat64 (2.9).readAsInt32(), 2);
    EXPECT_EQ (Value::createFloat64 (-2.9).readAsInt64(), -2);
    EXPECT_EQ (Value::createFloat64 (1e30).readAsInt32(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ (Value::createInt32 (7).readAsFloat64(), 7.0);
    EXPECT_TRUE (Value::createFloat64 (std::nan ("")).readAsBool());
    EXPECT_FALSE (Value::createFloat32 (0.0f).readAsBool());

    // bool data
    EXPECT_EQ (Value::createBool (true).readAsInt32(), 1);
    EXPECT_EQ (Value::createBool (true).readAsFloat32(), 1.0f);
    uint32_t seven = 7;
    EXPECT_TRUE (Value (Type::createBool(), &seven, 4).readAsBool());

    // Strings
    EXPECT_EQ (Value::createString ("12abc").readAsInt32(), 12);
    EXPECT_EQ (Value::createString (" -35e-1x").readAsFloat64(), -3.5);
    EXPECT_EQ (valueErrorOf ([]
                             { Value::createString ("abc").readAsInt32(); }),
               notNumeric);
    EXPECT_EQ (Value::createString ("abc").readAsInt64 (&d64), 99);
    EXPECT_EQ (Value::createString ("").readAsInt32(), 0);
    EXPECT_EQ (Value::createString ("").readAsInt32 (&d32), 99);
    EXPECT_TRUE (Value::createString ("true").readAsBool());
    EXPECT_TRUE (Value::createString ("7").readAsBool());
    EXPECT_FALSE (Value::createString ("0").readAsBool());
    EXPECT_EQ (valueErrorOf ([]
                             { Value::createString ("yes").readAsBool(); }),
               notNumeric);

    // One-element vectors read as their element; other kinds need a default.
    EXPECT_EQ (vectorOf ({ 5 }).readAsFloat32(), 5.0f);
    EXPECT_EQ (valueErrorOf ([]
                             { vectorOf ({ 5, 6 }).readAsInt32(); }),
               notNumeric);
    EXPECT_EQ (vectorOf ({ 5, 6 }).readAsFloat64 (&dDouble), 99.0);
    EXPECT_EQ (valueErrorOf ([]
                             { Value().readAsInt32(); }),
               notNumeric);
    EXPECT_EQ (valueErrorOf ([]
                             { Value::createObject ({}).readAsFloat64(); }),
               notNumeric);
    EXPECT_TRUE (Value::createEmptyArray().readAsBool (&dTrue));

    EXPECT_EQ (Value::createFloat64 (3.75).get<double>(), 3.75);
    EXPECT_EQ (Value().getWithDefault<int64_t> (-1), -1);
}

TEST (ValueTests, ReadingStringDataNeedsADictionary)
{
    uint32_t handle = 1;
    const ValueView noDictionary (Type::createString(), &handle, nullptr);
    const std::string_view fallback = "fallback";
    const int32_t d32 = 3;

    EXPECT_EQ (valueErrorOf ([&]
                             { noDictionary.readAsString(); }),
               "No string dictionary supplied");
    EXPECT_EQ (valueErrorOf ([&]
                             { noDictionary.readAsString (&fallback); }),
               "No string dictionary supplied");
    EXPECT_EQ (valueErrorOf ([&]
                             { noDictionary.readAsInt32 (&d32); }),
               "No string dictionary supplied");

    int32_t number = 4;
    const ValueView intWithoutDictionary (Type::createInt32(), &number, nullptr);
    EXPECT_EQ (intWithoutDictionary.readAsString (&fallback), "fallback");
    EXPECT_EQ (valueErrorOf ([&]
                             { intWithoutDictionary.readAsString(); }),
               "No string dictionary supplied");

    EXPECT_EQ (valueErrorOf ([]
                             { Value::createInt32 (4).readAsString(); }),
               "Value is not a string");
    EXPECT_EQ (Value::createInt32 (4).readAsString (&fallback), "fallback");
    EXPECT_EQ (Value::createInt32 (4).getWithDefault<std::string> ("x"), "x");
}

TEST (ValueTests, ViewsReachElementsAndMembers)
{
    auto o = Value::createObject ({});
    o.addMember ("a", 1);
    o.addMember ("b", "text");

    EXPECT_EQ (o["b"].readAsString(), "text");
    EXPECT_TRUE (o["missing"].isVoid());
    EXPECT_EQ (o["missing"].getRawData(), nullptr);
    EXPECT_EQ (o.getObjectMemberAt (1).name, "b");
    EXPECT_EQ (o.getObjectMemberAt (1).value.readAsString(), "text");
    EXPECT_EQ (valueErrorOf ([]
                             { Value::createInt32 (1)["a"]; }),
               "This type is not an object");

    auto list = Value::createEmptyArray();
    list.addArrayElement (1);
    list.addArrayElement ("two");
    list.addArrayElement ("three");
    list.addArrayElement (4.0);

    std::vector<std::string> seen;

    for (auto element : list)
        seen.push_back (element.isString() ? std::string (element.readAsString()) : std::to_string (element.readAsInt32()));

    EXPECT_EQ (seen, (std::vector<std::string> { "1", "two", "three", "4" }));

    std::vector<std::string> names;

    for (auto i = o.begin(); i != o.end(); ++i)
        names.emplace_back (i.getName());

    EXPECT_EQ (names, (std::vector<std::string> { "a", "b" }));
}

TEST (ValueTests, CopiesReCreateTheirTextsInTheirOwnDictionary)
{
    auto source = Value::createObject ({});
    source.addMember ("unused", "zzz");
    source.setMember ("unused", ""); // leaves zzz behind in the source's dictionary
    source.addMember ("x", "x");
    source.addMember ("y", "y");

    const Value fromView (source.getView());
    EXPECT_EQ (dictionaryContent (fromView), std::string ("x\0y\0", 4));
    EXPECT_EQ (fromView["x"].readAsString(), "x");
    EXPECT_EQ (fromView["y"].readAsString(), "y");
    EXPECT_EQ (fromView["y"].getDictionary(), &fromView.getDictionary());

    // Copying a whole value keeps its data and dictionary as they are.
    const Value copy (source);
    EXPECT_EQ (copy.serialise(), source.serialise());
    EXPECT_EQ (copy["y"].getDictionary(), &copy.getDictionary());

    // A member taken from another value brings its text along.
    auto target = Value::createObject ({});
    target.addMember ("first", "other");
    target.addMember ("copied", source["y"]);
    EXPECT_EQ (dictionaryContent (target), std::string ("other\0y\0", 8));
    EXPECT_EQ (target["copied"].readAsString(), "y");

    auto array = Value::createEmptyArray();
    array.addArrayElement (source["x"]);
    array.addArrayElement (source);
    EXPECT_EQ (array[0].readAsString(), "x");
    EXPECT_EQ (array[1]["y"].readAsString(), "y");

    Value assigned;
    assigned = source["y"];
    EXPECT_EQ (assigned.readAsString(), "y");
    EXPECT_EQ (dictionaryContent (assigned), std::string ("y\0", 2));

    // Assigning a part of a value to the value itself.
    assigned = array;
    assigned = assigned[1];
    EXPECT_EQ (assigned["x"].readAsString(), "x");
}

TEST (ValueTests, MovesLeaveTheSourceVoid)
{
    auto a = Value::createString ("moved");
    auto b = std::move (a);
    EXPECT_EQ (b.readAsString(), "moved");
    EXPECT_TRUE (a.isVoid()); // NOLINT: a moved-from value is left void
    EXPECT_EQ (a.getDictionary().getRawDataSize(), 0u);
}

TEST (ValueTests, SetMemberReplacesInPlaceOrRebuildsTheObject)
{
    auto o = Value::createObject ("Cls");
    o.addMember ("flag", false);
    o.addMember ("name", "a");
    o.addMember ("n", 5);

    o.setMember ("flag", true);
    EXPECT_TRUE (o["flag"].readAsBool());
    EXPECT_EQ (o.getRawDataSize(), 12u);

    const auto other = Value::createString ("from elsewhere");
    o.setMember ("name", other);
    EXPECT_EQ (o["name"].readAsString(), "from elsewhere");

    o.setMember ("n", "now a string");
    EXPECT_TRUE (o["n"].isString());
    EXPECT_EQ (o["n"].readAsString(), "now a string");
    EXPECT_EQ (o["name"].readAsString(), "from elsewhere");
    EXPECT_TRUE (o["flag"].readAsBool());
    EXPECT_EQ (o.getObjectClassName(), "Cls");

    o.setMember ("added", 2.5);
    EXPECT_EQ (o.size(), 4u);
    EXPECT_EQ (o["added"].readAsFloat64(), 2.5);

    auto list = Value::createEmptyArray();
    list.addArrayElement (1);
    list.addArrayElement (2);
    list.setMemberAt (1, Value::createInt32 (20));
    EXPECT_EQ (list[1].readAsInt32(), 20);
    EXPECT_EQ (valueErrorOf ([&]
                             { list.setMemberAt (0, Value::createString ("x")); }),
               "This type is not an object");
    EXPECT_EQ (valueErrorOf ([&]
                             { list.setMemberAt (2, Value::createInt32 (1)); }),
               "Index out of range");
    EXPECT_EQ (valueErrorOf ([&]
                             { list.setMember ("a", 1); }),
               "setMember() can only be called on an object");
}

TEST (ValueTests, RefusedMembersAndElementsLeaveTheValueAsItWas)
{
    auto o = Value::createObject ({});
    o.addMember ("a", 1);
    const auto before = o.serialise();

    EXPECT_EQ (valueErrorOf ([&]
                             { o.addMember ("a", "second"); }),
               "This object already contains a member with the given name");
    EXPECT_EQ (o.serialise(), before);

    // A source whose handle names no text fails while its data is re-mapped.
    uint32_t badHandle = 77;
    SimpleStringDictionary empty;
    const ValueView broken (Type::createString(), &badHandle, &empty);
    EXPECT_EQ (valueErrorOf ([&]
                             { o.addMember ("b", broken); }),
               "Unknown string");
    EXPECT_EQ (o.getType().getNumElements(), 1u);
    EXPECT_EQ (o.getRawDataSize(), 4u);

    auto i = Value::createInt32 (3);
    EXPECT_EQ (valueErrorOf ([&]
                             { i.addArrayElement (1); }),
               "Cannot add new elements to this type");
    EXPECT_EQ (i.getRawDataSize(), 4u);
    EXPECT_EQ (i.readAsInt32(), 3);
}

TEST (ValueTests, AddingAValueToItself)
{
    auto o = Value::createObject ({});
    o.addMember ("s", "text");
    o.addMember ("self", o);
    EXPECT_EQ (o["self"]["s"].readAsString(), "text");
    EXPECT_EQ (o.getType().getNumElements(), 2u);

    auto list = Value::createEmptyArray();
    list.addArrayElement (1);
    list.addArrayElement (list);
    EXPECT_EQ (list[1][0].readAsInt32(), 1);
}

TEST (SimpleStringDictionaryTests, StoresEachTextOnceAndHandsOutOffsetPlusOne)
{
    SimpleStringDictionary d;
    EXPECT_EQ (d.getHandleForString ("b").handle, 1u);
    EXPECT_EQ (d.getHandleForString ("a").handle, 3u);
    EXPECT_EQ (d.getHandleForString ("b").handle, 1u);
    EXPECT_EQ (d.getHandleForString ("").handle, 0u);
    EXPECT_EQ (std::string (d.getRawData(), d.getRawDataSize()), std::string ("b\0a\0", 4));

    EXPECT_EQ (d.getStringForHandle ({ 0 }), "");
    EXPECT_EQ (d.getStringForHandle ({ 3 }), "a");
    EXPECT_EQ (valueErrorOf ([&]
                             { d.getStringForHandle ({ 5 }); }),
               "Unknown string");
    EXPECT_EQ (valueErrorOf ([&]
                             { d.getHandleForString (std::string_view ("a\0b", 3)); }),
               "SimpleStringDictionary can't hold strings which contain a null character");
}

TEST (SimpleStringDictionaryTests, KeepsFindingTextsAsItGrows)
{
    // Texts added in rising, falling and scattered order, well past the index's chunk size.
    const std::function<int (int)> orders[] = {
        [] (int i)
        { return i; },
        [] (int i)
        { return 4999 - i; },
        [] (int i)
        { return (i * 7919) % 5000; },
    };

    for (auto& order : orders)
    {
        SimpleStringDictionary d;
        std::vector<uint32_t> handles;

        auto textFor = [&] (int i)
        {
            const auto n = order (i);
            return std::string (static_cast<size_t> (n % 7), 'x') + std::to_string (n);
        };

        for (int i = 0; i < 5000; ++i)
            handles.push_back (d.getHandleForString (textFor (i)).handle);

        const auto storageSize = d.getRawDataSize();

        for (int i = 0; i < 5000; ++i)
        {
            EXPECT_EQ (d.getHandleForString (textFor (i)).handle, handles[static_cast<size_t> (i)]);
            EXPECT_EQ (d.getStringForHandle ({ handles[static_cast<size_t> (i)] }), textFor (i));
        }

        EXPECT_EQ (d.getRawDataSize(), storageSize);

        // A copy loaded from the raw data finds the same handles.
        SimpleStringDictionary loaded;
        loaded.setRawData (d.getRawData(), d.getRawDataSize());

        for (int i = 0; i < 5000; i += 7)
            EXPECT_EQ (loaded.getHandleForString (textFor (i)).handle, handles[static_cast<size_t> (i)]);

        EXPECT_EQ (loaded.getHandleForString ("new text").handle, storageSize + 1);
        EXPECT_EQ (loaded.getHandleForString ("new text").handle, storageSize + 1);
    }
}

TEST (SimpleStringDictionaryTests, LoadsRawDataWithItsHandles)
{
    SimpleStringDictionary d;
    d.setRawData ("b\0a\0b\0", 6);
    EXPECT_EQ (d.getStringForHandle ({ 3 }), "a");
    EXPECT_EQ (d.getStringForHandle ({ 5 }), "b");

    const auto again = d.getHandleForString ("b").handle;
    EXPECT_TRUE (again == 1 || again == 5);
    EXPECT_EQ (d.getHandleForString ("a").handle, 3u);
    EXPECT_EQ (d.getRawDataSize(), 6u);

    // A last text without its zero byte gets one, so reads stay inside the storage.
    d.setRawData ("xy", 2);
    EXPECT_EQ (d.getStringForHandle ({ 1 }), "xy");
    EXPECT_EQ (d.getHandleForString ("z").handle, 4u);
    EXPECT_EQ (d.getStringForHandle ({ 1 }), "xy");
}
