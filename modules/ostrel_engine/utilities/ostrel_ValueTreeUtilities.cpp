#include "ostrel_ValueTreeUtilities.h"

#include <cstring>

namespace ostrel::engine
{
    juce::ValueTree& copyTreeContentsInto (juce::ValueTree& destination, const juce::ValueTree& source, juce::UndoManager* um)
    {
        if (! destination.getParent().isValid())
        {
            destination = source.createCopy();
            return destination;
        }

        destination.copyPropertiesFrom (source, um);
        destination.removeAllChildren (um);

        for (const auto& child : source)
            destination.appendChild (child.createCopy(), um);

        return destination;
    }

    //==============================================================================
    namespace
    {
        /** The type markers of stored values, as the GUI framework writes them. */
        enum ValueMarker : juce::uint8
        {
            intMarker = 1,
            boolTrueMarker = 2,
            boolFalseMarker = 3,
            doubleMarker = 4,
            stringMarker = 5,
            int64Marker = 6,
            arrayMarker = 7,
            binaryMarker = 8
        };

        /** The fewest bytes a property can take: a one-character name, its terminator and an
            empty value. */
        constexpr size_t minBytesPerProperty = 3;

        /** The fewest bytes an element can take: a one-character type, its terminator and two
            zero counts. */
        constexpr size_t minBytesPerElement = 4;

        class CheckedTreeReader
        {
        public:
            CheckedTreeReader (const void* d, size_t n)
                : data (static_cast<const juce::uint8*> (d))
                , end (n)
            {
            }

            juce::ValueTree readTree()
            {
                auto tree = readElement (1);
                return failed ? juce::ValueTree() : tree;
            }

            juce::String error;

        private:
            const juce::uint8* data;
            size_t pos = 0, end;
            bool failed = false;

            size_t remaining() const noexcept { return end - pos; }

            bool fail (const juce::String& reason)
            {
                if (! failed)
                    error = reason + " at byte " + juce::String ((juce::int64) pos);

                failed = true;
                return false;
            }

            bool readByte (juce::uint8& result)
            {
                if (remaining() < 1)
                    return fail ("data ends inside a value");

                result = data[pos++];
                return true;
            }

            /** A number written by juce::OutputStream::writeCompressedInt. */
            bool readCompressedInt (int& result)
            {
                juce::uint8 sizeByte = 0;

                if (! readByte (sizeByte))
                    return false;

                const int numBytes = sizeByte & 0x7f;

                if (numBytes > 4)
                    return fail ("malformed count");

                if (remaining() < (size_t) numBytes)
                    return fail ("data ends inside a count");

                juce::uint32 value = 0;

                for (int i = 0; i < numBytes; ++i)
                    value |= (juce::uint32) data[pos++] << (8 * i);

                if (value > (juce::uint32) std::numeric_limits<int>::max())
                    return fail ("count out of range");

                result = (sizeByte & 0x80) != 0 ? -(int) value : (int) value;
                return true;
            }

            bool readUTF8 (size_t numBytes, juce::String& result)
            {
                auto* start = reinterpret_cast<const char*> (data + pos);

                if (! juce::CharPointer_UTF8::isValidString (start, (int) numBytes))
                    return fail ("text that is not UTF-8");

                result = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + numBytes));
                return true;
            }

            /** A name: UTF-8 bytes up to a zero byte, which must come before the end of the data. */
            bool readName (juce::String& result)
            {
                auto* start = data + pos;
                auto* terminator = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));

                if (terminator == nullptr)
                    return fail ("a name runs past the end of the data");

                const auto length = (size_t) (terminator - start);

                if (length == 0)
                    return fail ("an empty name");

                if (length > (size_t) std::numeric_limits<int>::max() || ! readUTF8 (length, result))
                    return fail ("a malformed name");

                pos += length + 1;
                return true;
            }

            bool readFixed (void* dest, size_t numBytes, size_t payloadSize)
            {
                if (payloadSize != numBytes)
                    return fail ("a value of the wrong size");

                std::memcpy (dest, data + pos, numBytes);
                pos += numBytes;
                return true;
            }

            bool readValue (juce::var& result, int depth)
            {
                if (depth > maxStoredTreeDepth)
                    return fail ("values nest too deeply");

                int numBytes = 0;

                if (! readCompressedInt (numBytes))
                    return false;

                if (numBytes < 0)
                    return fail ("a negative value length");

                if (numBytes == 0)
                {
                    result = juce::var();
                    return true;
                }

                if ((size_t) numBytes > remaining())
                    return fail ("a value runs past the end of the data");

                const auto marker = data[pos++];
                const auto payloadSize = (size_t) numBytes - 1;
                const auto payloadEnd = pos + payloadSize;

                switch (marker)
                {
                    case intMarker:
                    {
                        juce::uint8 bytes[4];

                        if (! readFixed (bytes, 4, payloadSize))
                            return false;

                        result = juce::var ((int) juce::ByteOrder::littleEndianInt (bytes));
                        return true;
                    }

                    case int64Marker:
                    {
                        juce::uint8 bytes[8];

                        if (! readFixed (bytes, 8, payloadSize))
                            return false;

                        result = juce::var ((juce::int64) juce::ByteOrder::littleEndianInt64 (bytes));
                        return true;
                    }

                    case doubleMarker:
                    {
                        juce::uint8 bytes[8];

                        if (! readFixed (bytes, 8, payloadSize))
                            return false;

                        const auto bits = juce::ByteOrder::littleEndianInt64 (bytes);
                        double value;
                        std::memcpy (&value, &bits, sizeof (value));
                        result = juce::var (value);
                        return true;
                    }

                    case boolTrueMarker:
                    case boolFalseMarker:
                        if (payloadSize != 0)
                            return fail ("a value of the wrong size");

                        result = juce::var (marker == boolTrueMarker);
                        return true;

                    case stringMarker:
                    {
                        // The text ends at its first zero byte, if it has one.
                        auto* start = data + pos;
                        auto* terminator = static_cast<const juce::uint8*> (std::memchr (start, 0, payloadSize));
                        const auto length = terminator != nullptr ? (size_t) (terminator - start) : payloadSize;

                        juce::String text;

                        if (length > (size_t) std::numeric_limits<int>::max() || ! readUTF8 (length, text))
                            return fail ("malformed text");

                        pos = payloadEnd;
                        result = juce::var (text);
                        return true;
                    }

                    case binaryMarker:
                        result = juce::var (juce::MemoryBlock (data + pos, payloadSize));
                        pos = payloadEnd;
                        return true;

                    case arrayMarker:
                    {
                        const auto outerEnd = end;
                        end = payloadEnd;

                        int numElements = 0;
                        juce::Array<juce::var> elements;

                        if (! readCompressedInt (numElements))
                            return false;

                        // Every element takes at least one byte.
                        if (numElements < 0 || (size_t) numElements > remaining())
                            return fail ("an array count larger than its data");

                        elements.ensureStorageAllocated (numElements);

                        for (int i = 0; i < numElements; ++i)
                        {
                            juce::var element;

                            if (! readValue (element, depth + 1))
                                return false;

                            elements.add (std::move (element));
                        }

                        if (pos != payloadEnd)
                            return fail ("an array shorter than its length");

                        end = outerEnd;
                        result = juce::var (std::move (elements));
                        return true;
                    }

                    default:
                        // A kind of value this reader doesn't know: passed over, as the framework does.
                        pos = payloadEnd;
                        result = juce::var();
                        return true;
                }
            }

            juce::ValueTree readElement (int depth)
            {
                if (depth > maxStoredTreeDepth)
                {
                    fail ("elements nest too deeply");
                    return {};
                }

                juce::String type;

                if (! readName (type))
                    return {};

                juce::ValueTree tree { juce::Identifier (type) };
                int numProperties = 0;

                if (! readCompressedInt (numProperties))
                    return {};

                if (numProperties < 0 || (size_t) numProperties > remaining() / minBytesPerProperty)
                {
                    fail ("a property count larger than the data");
                    return {};
                }

                for (int i = 0; i < numProperties; ++i)
                {
                    juce::String name;
                    juce::var value;

                    if (! readName (name) || ! readValue (value, depth + 1))
                        return {};

                    tree.setProperty (juce::Identifier (name), value, nullptr);
                }

                int numChildren = 0;

                if (! readCompressedInt (numChildren))
                    return {};

                if (numChildren < 0 || (size_t) numChildren > remaining() / minBytesPerElement)
                {
                    fail ("a child count larger than the data");
                    return {};
                }

                for (int i = 0; i < numChildren; ++i)
                {
                    auto child = readElement (depth + 1);

                    if (failed)
                        return {};

                    tree.appendChild (child, nullptr);
                }

                return tree;
            }
        };

        //==============================================================================
        /** Whether the text's elements nest at most maxDepth deep. Comments, processing
            instructions, CDATA sections, declarations and quoted attribute values are passed
            over; a document that ends inside any of them is refused. */
        bool isXmlNestingWithin (const juce::String& text, int maxDepth)
        {
            auto p = text.getCharPointer();
            int depth = 0;

            auto skipPast = [&p] (const char* terminator) -> bool
            {
                const auto length = (int) std::strlen (terminator);

                for (; ! p.isEmpty(); ++p)
                    if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
                    {
                        p += length;
                        return true;
                    }

                return false;
            };

            while (! p.isEmpty())
            {
                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                ++p;

                if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (*p == '?')
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (*p == '!')
                {
                    // A declaration, which may hold an internal subset in brackets.
                    int brackets = 0;

                    for (;; ++p)
                    {
                        if (p.isEmpty())
                            return false;

                        if (*p == '[')
                            ++brackets;
                        else if (*p == ']')
                            --brackets;
                        else if (*p == '>' && brackets <= 0)
                            break;
                    }

                    ++p;
                }
                else if (*p == '/')
                {
                    if (! skipPast (">"))
                        return false;

                    --depth;
                }
                else
                {
                    // An opening tag: find its end, passing over quoted attribute values.
                    juce::juce_wchar quote = 0, previous = 0;

                    for (;; ++p)
                    {
                        if (p.isEmpty())
                            return false;

                        const auto c = *p;

                        if (quote != 0)
                        {
                            if (c == quote)
                                quote = 0;
                        }
                        else if (c == '"' || c == '\'')
                        {
                            quote = c;
                        }
                        else if (c == '>')
                        {
                            break;
                        }

                        previous = c;
                    }

                    ++p;

                    if (previous != '/' && ++depth > maxDepth)
                        return false;
                }
            }

            return true;
        }
    } // namespace

    juce::ValueTree readValueTreeFromData (const void* data, size_t numBytes, juce::String* errorMessage)
    {
        if (data == nullptr || numBytes == 0)
        {
            if (errorMessage != nullptr)
                *errorMessage = "no data";

            return {};
        }

        CheckedTreeReader reader (data, numBytes);
        auto tree = reader.readTree();

        if (errorMessage != nullptr)
            *errorMessage = reader.error;

        return tree;
    }

    std::unique_ptr<juce::XmlElement> parseXmlWithLimitedDepth (const juce::String& text)
    {
        if (! isXmlNestingWithin (text, maxStoredTreeDepth))
            return {};

        return juce::parseXML (text);
    }
} // namespace ostrel::engine
