#pragma once

// The inner workings of the WAV format, shared by its reader, its writer and the
// metadata chunks; not part of the public interface.

#include <plenk/audio/plenk_WAVAudioFileFormat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plenk::audio
{
    struct WAVAudioFileFormat::Implementation
    {
        /** Thrown for malformed or unsupported content; never leaves the format. */
        struct FormatException
        {
        };

        //==============================================================================
        // Little-endian numbers in byte buffers.

        template <typename Int>
        static Int readLittleEndian (const uint8_t* bytes) noexcept
        {
            using Unsigned = std::make_unsigned_t<Int>;
            Unsigned value = 0;

            for (size_t i = sizeof (Int); i > 0; --i)
                value = static_cast<Unsigned> ((static_cast<uint64_t> (value) << 8) | bytes[i - 1]);

            return static_cast<Int> (value);
        }

        template <typename Int>
        static void writeLittleEndian (uint8_t* bytes, Int value) noexcept
        {
            auto v = static_cast<uint64_t> (static_cast<std::make_unsigned_t<Int>> (value));

            for (size_t i = 0; i < sizeof (Int); ++i, v >>= 8)
                bytes[i] = static_cast<uint8_t> (v & 0xff);
        }

        /** A growing byte buffer for composing headers and chunks. */
        struct ByteWriter
        {
            std::vector<uint8_t> bytes;

            template <typename Int>
            void add (Int value)
            {
                uint8_t data[sizeof (Int)];
                writeLittleEndian (data, value);
                bytes.insert (bytes.end(), data, data + sizeof (Int));
            }

            void addFloat32 (float value)
            {
                uint32_t bits;
                std::memcpy (&bits, &value, sizeof (bits));
                add (bits);
            }

            void addText (std::string_view text) { bytes.insert (bytes.end(), text.begin(), text.end()); }

            /** The text's first bytes, then NUL bytes up to the width. */
            void addFixedText (std::string_view text, size_t width)
            {
                text = text.substr (0, std::min (text.size(), width));
                addText (text);
                addZeros (width - text.size());
            }

            void addBytes (const std::vector<uint8_t>& data) { bytes.insert (bytes.end(), data.begin(), data.end()); }
            void addZeros (size_t count) { bytes.insert (bytes.end(), count, 0); }
        };

        //==============================================================================
        // Reading from a stream that throws on failure.

        static void readBytes (std::istream& stream, void* destination, uint64_t numBytes)
        {
            stream.read (static_cast<char*> (destination), static_cast<std::streamsize> (numBytes));
        }

        static std::vector<uint8_t> readBytes (std::istream& stream, uint64_t numBytes)
        {
            std::vector<uint8_t> data (static_cast<size_t> (numBytes));
            readBytes (stream, data.data(), numBytes);
            return data;
        }

        template <typename Int>
        static Int read (std::istream& stream)
        {
            uint8_t bytes[sizeof (Int)];
            readBytes (stream, bytes, sizeof (Int));
            return readLittleEndian<Int> (bytes);
        }

        static std::string readIdentifier (std::istream& stream)
        {
            char id[4];
            readBytes (stream, id, 4);
            return std::string (id, 4);
        }

        static uint64_t getPosition (std::istream& stream) { return static_cast<uint64_t> (stream.tellg()); }
        static void seekTo (std::istream& stream, uint64_t position) { stream.seekg (static_cast<std::streamoff> (position)); }

        /** The bytes up to the first NUL, or all of them. */
        static std::string textOf (const uint8_t* data, size_t size)
        {
            const auto* end = static_cast<const uint8_t*> (std::memchr (data, 0, size));
            return std::string (reinterpret_cast<const char*> (data), end != nullptr ? static_cast<size_t> (end - data) : size);
        }

        //==============================================================================
        // Base64 with the standard alphabet and "=" padding.

        static std::string toBase64 (const uint8_t* data, size_t size);
        static std::string toBase64 (const std::vector<uint8_t>& data) { return toBase64 (data.data(), data.size()); }

        /** The decoded bytes, or false for text that is not valid Base64. */
        static bool fromBase64 (std::string_view text, std::vector<uint8_t>& result);

        /** The decoded bytes, or none for text that is not valid Base64. */
        static std::vector<uint8_t> decodeBase64OrEmpty (std::string_view text);

        //==============================================================================
        // Metadata chunks.

        /** True for the identifiers that have their own mapping. */
        static bool isKnownMetadataChunk (std::string_view identifier);

        /** Reads the chunk whose body starts at the stream's position and appends one
            object to the metadata, which becomes an array first when it isn't one.
        */
        static void readMetadataChunk (std::istream& stream, std::string_view identifier, uint64_t bodySize, uint64_t streamLength, value::Value& metadata);

        /** The whole chunk for one metadata element: identifier, body length, body and
            a pad byte when the length is odd.
        */
        static std::vector<uint8_t> createChunk (const value::ValueView& element);
    };
} // namespace plenk::audio
