#pragma once

// Hand-made RIFF bytes for the WAV tests.

#include <cstdint>
#include <cstring>
#include <string>

namespace plenk::test::audio
{
    struct Bytes
    {
        std::string s;

        Bytes& text (const std::string& t)
        {
            s += t;
            return *this;
        }

        template <typename Int>
        Bytes& num (Int value)
        {
            auto v = static_cast<uint64_t> (value);

            for (size_t i = 0; i < sizeof (Int); ++i, v >>= 8)
                s += static_cast<char> (v & 0xff);

            return *this;
        }

        Bytes& u8 (uint32_t v) { return num (static_cast<uint8_t> (v)); }
        Bytes& u16 (uint32_t v) { return num (static_cast<uint16_t> (v)); }
        Bytes& u32 (uint32_t v) { return num (v); }
        Bytes& u64 (uint64_t v) { return num (v); }
        Bytes& zeros (size_t n) { return text (std::string (n, '\0')); }

        /** A chunk: identifier, the body's length (or the given size field), the body
            and a pad byte when the body's length is odd.
        */
        Bytes& chunk (const std::string& id, const std::string& body, int64_t sizeField = -1)
        {
            text (id).u32 (sizeField >= 0 ? static_cast<uint32_t> (sizeField) : static_cast<uint32_t> (body.size())).text (body);

            if (body.size() % 2 != 0)
                s += '\0';

            return *this;
        }
    };

    inline std::string fmtBody (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
    {
        return Bytes().u16 (tag).u16 (channels).u32 (rate).u32 (rate * blockAlign).u16 (blockAlign).u16 (bits).s;
    }

    inline const std::string pcmGUID = std::string ("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    inline const std::string floatGUID = std::string ("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    inline const std::string ambisonicGUID = std::string ("\x01\x00\x00\x00\x21\x07\xd3\x11\x86\x44\xc8\xc1\xca\x00\x00\x00", 16);

    inline std::string extensibleFmtBody (uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, uint16_t validBits, uint32_t mask, const std::string& guid, uint16_t extensionSize = 22)
    {
        return fmtBody (0xfffe, channels, rate, blockAlign, bits) + Bytes().u16 (extensionSize).u16 (validBits).u32 (mask).text (guid).s;
    }

    /** "RIFF", the size (of everything after it, unless given), "WAVE" and the chunks. */
    inline std::string riff (const std::string& chunks, int64_t sizeField = -1)
    {
        const auto size = sizeField >= 0 ? static_cast<uint32_t> (sizeField) : static_cast<uint32_t> (4 + chunks.size());
        return Bytes().text ("RIFF").u32 (size).text ("WAVE").text (chunks).s;
    }

    template <typename Int>
    Int numberAt (const std::string& s, size_t offset)
    {
        uint64_t v = 0;

        for (size_t i = sizeof (Int); i > 0; --i)
            v = (v << 8) | static_cast<uint8_t> (s.at (offset + i - 1));

        return static_cast<Int> (v);
    }
} // namespace plenk::test::audio
