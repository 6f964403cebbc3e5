#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeUtilities.h>

using namespace ostrel::engine;

namespace
{
    juce::ValueTree sampleTree()
    {
        juce::ValueTree root ("EDIT");
        root.setProperty ("int", 42, nullptr);
        root.setProperty ("negative", -7, nullptr);
        root.setProperty ("int64", (juce::int64) 0x123456789abLL, nullptr);
        root.setProperty ("double", 0.125, nullptr);
        root.setProperty ("true", true, nullptr);
        root.setProperty ("false", false, nullptr);
        root.setProperty ("text", juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x99\xab"), nullptr);
        root.setProperty ("empty", juce::String(), nullptr);
        root.setProperty ("binary", juce::var (juce::MemoryBlock ("\0\1\2\3", 4)), nullptr);
        root.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.5, false } }, nullptr);
        root.setProperty ("void", juce::var(), nullptr);

        juce::ValueTree track ("TRACK", { { "name", "Bass" } });
        track.appendChild (juce::ValueTree ("MIDICLIP", { { "start", 1.5 } }), nullptr);
        root.appendChild (track, nullptr);
        root.appendChild (juce::ValueTree ("MASTERTRACK"), nullptr);
        return root;
    }

    juce::MemoryBlock write (const juce::ValueTree& v)
    {
        juce::MemoryOutputStream out;
        v.writeToStream (out);
        return out.getMemoryBlock();
    }

    juce::ValueTree read (const juce::MemoryBlock& data, juce::String* error = nullptr)
    {
        return readValueTreeFromData (data.getData(), data.getSize(), error);
    }

    /** An element of type "T" followed by raw bytes. Counts are written as the framework does:
        a byte holding the number of bytes that follow (0 for the value 0), then the value's
        bytes, least significant first; the top bit of the first byte marks a negative value. */
    juce::MemoryBlock rawElement (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block ("T", 2); // "T" and its terminator

        for (auto b : bytes)
        {
            const auto c = (char) b;
            block.append (&c, 1);
        }

        return block;
    }

    juce::MemoryBlock nested (int depth)
    {
        juce::ValueTree root ("A"), current = root;

        for (int i = 1; i < depth; ++i)
        {
            juce::ValueTree child ("A");
            current.appendChild (child, nullptr);
            current = child;
        }

        return write (root);
    }
} // namespace

TEST (ValueTreeReaderTests, ReadsWhatTheFrameworkWrites)
{
    const auto tree = sampleTree();
    const auto data = write (tree);

    juce::String error;
    const auto result = read (data, &error);

    ASSERT_TRUE (result.isValid()) << error;
    EXPECT_TRUE (result.isEquivalentTo (tree)) << result.toXmlString();
    EXPECT_TRUE (result["int64"].isInt64());
    EXPECT_TRUE (result["binary"].isBinaryData());
    EXPECT_EQ (result["array"][2][0], juce::var (3.5));

    auto withTrailingBytes = data;
    withTrailingBytes.append ("junk", 4);
    EXPECT_TRUE (read (withTrailingBytes).isEquivalentTo (tree)) << "bytes after the root are ignored";
}

TEST (ValueTreeReaderTests, EveryTruncationIsRefused)
{
    const auto data = write (sampleTree());

    for (size_t size = 0; size < data.getSize(); ++size)
        ASSERT_FALSE (readValueTreeFromData (data.getData(), size).isValid()) << size << " bytes";
}

TEST (ValueTreeReaderTests, DamagedStructuresAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };

    auto withBadUTF8Name = write (juce::ValueTree ("AB"));
    static_cast<char*> (withBadUTF8Name.getData())[0] = (char) 0xc3;
    static_cast<char*> (withBadUTF8Name.getData())[1] = (char) 0x28;

    const Case cases[] = {
        { "no data", {} },
        { "empty type", juce::MemoryBlock ("\0\0\0", 3) },
        { "name without terminator", juce::MemoryBlock ("EDIT", 4) },
        { "invalid UTF-8 in a name", withBadUTF8Name },
        { "a property count far beyond the data", rawElement ({ 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "a negative property count", rawElement ({ 0x81, 1 }) },
        { "a count of more than four bytes", rawElement ({ 5, 1, 0, 0, 0, 0 }) },
        { "a child count far beyond the data", rawElement ({ 0, 4, 0xff, 0xff, 0xff, 0x0f }) },
        { "a value longer than the data", rawElement ({ 1, 1, 'p', 0, 2, 0x10, 0x27, 5, 'x', 0 }) },
        { "an int of the wrong size", rawElement ({ 1, 1, 'p', 0, 1, 3, 1, 0, 0, 0 }) },
        { "a double of the wrong size", rawElement ({ 1, 1, 'p', 0, 1, 5, 4, 0, 0, 0, 0, 0 }) },
        { "an array count beyond its bytes", rawElement ({ 1, 1, 'p', 0, 1, 3, 7, 1, 100, 0 }) },
        { "an array shorter than its length", rawElement ({ 1, 1, 'p', 0, 1, 4, 7, 0, 9, 0, 0 }) },
        { "elements nested too deeply", nested (maxStoredTreeDepth + 1) },
    };

    for (auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (read (c.data, &error).isValid()) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
    }

    EXPECT_TRUE (read (nested (maxStoredTreeDepth)).isValid()) << "the deepest nesting allowed";
    EXPECT_TRUE (read (rawElement ({ 1, 1, 'p', 0, 1, 2, 42, 1, 0 })).isValid()) << "an unknown kind of value is passed over";
}

TEST (ValueTreeReaderTests, RandomDamageNeverReadsOutOfBounds)
{
    const auto original = write (sampleTree());
    juce::Random random (7);

    for (int i = 0; i < 2000; ++i)
    {
        auto data = original;

        for (int n = 1 + random.nextInt (4); --n >= 0;)
            static_cast<juce::uint8*> (data.getData())[random.nextInt ((int) data.getSize())] = (juce::uint8) random.nextInt (256);

        read (data); // the sanitizers catch any read outside the data
    }
}

TEST (ValueTreeReaderTests, XmlIsParsedOnlyWhenItsNestingIsWithinTheLimit)
{
    auto deep = [] (int depth)
    {
        return juce::String::repeatedString ("<A x=\"1\">", depth) + juce::String::repeatedString ("</A>", depth);
    };

    EXPECT_NE (parseXmlWithLimitedDepth (deep (maxStoredTreeDepth)), nullptr);
    EXPECT_EQ (parseXmlWithLimitedDepth (deep (maxStoredTreeDepth + 1)), nullptr);
    EXPECT_EQ (parseXmlWithLimitedDepth (juce::String::repeatedString ("<A>", 100000)), nullptr) << "never closed";

    // Markup inside comments, sections, declarations and attribute values doesn't count.
    const auto tricky = "<?xml version=\"1.0\"?><!DOCTYPE A [<!ELEMENT A ANY>]><A v=\"<B><B>\" w='<C>'><!-- <D><D> -->"
                        "<![CDATA[<E><E>]]><F/><G></G></A>";
    auto xml = parseXmlWithLimitedDepth (tricky);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), "<B><B>");
    juce::StringArray children;

    for (auto* child : xml->getChildIterator())
        if (! child->isTextElement())
            children.add (child->getTagName());

    EXPECT_EQ (children, (juce::StringArray { "F", "G" }));
    EXPECT_EQ (parseXmlWithLimitedDepth ("<A><!-- unfinished </A>"), nullptr);
}
