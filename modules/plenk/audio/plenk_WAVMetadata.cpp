// WAV metadata chunks: their bytes read into typed values, and written back from them.

#include <plenk/audio/plenk_WAVImplementation.h>

#include <array>

namespace plenk::audio
{
    using Impl = WAVAudioFileFormat::Implementation;
    using value::Value;
    using value::ValueView;

    //==============================================================================
    namespace
    {
        constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

        int base64Digit (char c) noexcept
        {
            if (c >= 'A' && c <= 'Z')
                return c - 'A';
            if (c >= 'a' && c <= 'z')
                return c - 'a' + 26;
            if (c >= '0' && c <= '9')
                return c - '0' + 52;
            if (c == '+')
                return 62;
            if (c == '/')
                return 63;

            return -1;
        }

        int hexDigit (char c) noexcept
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;

            return -1;
        }

        constexpr size_t bextFixedLength = 602;
        constexpr size_t umidLength = 64;

        constexpr std::array<const char*, 6> cueKeys { "ID", "position", "dataChunkID", "chunkStart", "blockStart", "sampleStart" };
        constexpr std::array<const char*, 6> loopKeys { "ID", "loopType", "startByte", "endByte", "fractionalOffset", "playCount" };
        constexpr std::array<const char*, 7> samplerKeys { "manufacturerCode", "productID", "samplePeriod", "midiUnityNote", "midiPitchFraction", "smpteFormat", "smpteOffset" };
        constexpr std::array<const char*, 7> instrumentKeys { "baseNote", "fineTuning", "gainDecibels", "lowNote", "highNote", "lowVelocity", "highVelocity" };
        constexpr std::array<const char*, 5> acidFlagKeys { "isOneShot", "isRootNoteSet", "isStretchOn", "isDiskBased", "acidizerFlag" };
        constexpr std::array<const char*, 5> loudnessKeys { "loudnessValue", "loudnessRange", "maxTruePeakLevel", "maxMomentaryLoudness", "maxShortTermLoudness" };

        bool isInfoList (std::string_view listType) { return listType == "INFO" || listType == "info"; }

        //==============================================================================
        // Reading members of an element; missing or unconvertible members give 0,
        // false or empty text.

        int64_t numberOf (const ValueView& element, std::string_view key) { return element[key].getWithDefault<int64_t> (0); }
        bool flagOf (const ValueView& element, std::string_view key) { return element[key].getWithDefault<bool> (false); }
        float floatOf (const ValueView& element, std::string_view key) { return element[key].getWithDefault<float> (0.0f); }
        std::string_view textMember (const ValueView& element, std::string_view key) { return element[key].getWithDefault<std::string_view> ({}); }

        /** A chunk or sub-chunk identifier: exactly four characters. */
        std::string_view identifierOf (const ValueView& element)
        {
            const auto id = element["type"];

            if (! id.isString())
                throw Impl::FormatException();

            const auto text = id.readAsString();

            if (text.size() != 4)
                throw Impl::FormatException();

            return text;
        }

        //==============================================================================
        Value readRecords (const uint8_t* data, uint32_t count, const std::array<const char*, 6>& keys)
        {
            auto records = Value::createEmptyArray();

            for (uint32_t i = 0; i < count; ++i, data += 24)
            {
                auto record = Value::createObject ({});

                for (size_t k = 0; k < keys.size(); ++k)
                    record.addMember (keys[k], static_cast<int64_t> (Impl::readLittleEndian<uint32_t> (data + 4 * k)));

                records.addArrayElement (record);
            }

            return records;
        }

        void writeRecords (Impl::ByteWriter& out, const ValueView& records, const std::array<const char*, 6>& keys)
        {
            for (const auto record : records)
                for (auto* key : keys)
                    out.add (static_cast<uint32_t> (numberOf (record, key)));
        }

        uint32_t countOfArray (const ValueView& v) { return v.isArray() ? v.size() : 0; }

        //==============================================================================
        void readAcid (std::istream& stream, Value& element)
        {
            uint8_t body[24];
            Impl::readBytes (stream, body, sizeof (body));
            const auto flags = Impl::readLittleEndian<uint32_t> (body);

            for (size_t bit = 0; bit < acidFlagKeys.size(); ++bit)
                element.addMember (acidFlagKeys[bit], ((flags >> bit) & 1) != 0);

            float tempo;
            std::memcpy (&tempo, body + 20, sizeof (tempo));

            element.addMember ("rootNote", static_cast<int32_t> (Impl::readLittleEndian<uint16_t> (body + 4)));
            element.addMember ("numBeats", static_cast<int32_t> (Impl::readLittleEndian<uint32_t> (body + 12)));
            element.addMember ("meterDenominator", static_cast<int32_t> (Impl::readLittleEndian<uint16_t> (body + 16)));
            element.addMember ("meterNumerator", static_cast<int32_t> (Impl::readLittleEndian<uint16_t> (body + 18)));
            element.addMember ("tempo", tempo);
        }

        void writeAcid (Impl::ByteWriter& out, const ValueView& element)
        {
            uint32_t flags = 0;

            for (size_t bit = 0; bit < acidFlagKeys.size(); ++bit)
                if (flagOf (element, acidFlagKeys[bit]))
                    flags |= 1u << bit;

            out.add (flags);
            out.add (static_cast<uint16_t> (numberOf (element, "rootNote")));
            out.addZeros (6);
            out.add (static_cast<uint32_t> (numberOf (element, "numBeats")));
            out.add (static_cast<uint16_t> (numberOf (element, "meterDenominator")));
            out.add (static_cast<uint16_t> (numberOf (element, "meterNumerator")));
            out.addFloat32 (floatOf (element, "tempo"));
        }

        void readInstrument (std::istream& stream, Value& element)
        {
            uint8_t body[7];
            Impl::readBytes (stream, body, sizeof (body));

            for (size_t i = 0; i < instrumentKeys.size(); ++i)
            {
                const bool isSigned = (i == 1 || i == 2);
                element.addMember (instrumentKeys[i], isSigned ? static_cast<int32_t> (static_cast<int8_t> (body[i])) : static_cast<int32_t> (body[i]));
            }
        }

        void writeInstrument (Impl::ByteWriter& out, const ValueView& element)
        {
            for (auto* key : instrumentKeys)
                out.add (static_cast<uint8_t> (numberOf (element, key)));
        }

        void readCues (std::istream& stream, uint64_t bodySize, Value& element)
        {
            const auto count = Impl::read<uint32_t> (stream);

            if (4 + 24 * static_cast<uint64_t> (count) > bodySize)
                throw Impl::FormatException();

            const auto records = Impl::readBytes (stream, 24 * static_cast<uint64_t> (count));
            element.addMember ("cues", readRecords (records.data(), count, cueKeys));
        }

        void writeCues (Impl::ByteWriter& out, const ValueView& element)
        {
            const auto cues = element["cues"];

            if (! cues.isArray())
                throw Impl::FormatException();

            out.add (cues.size());
            writeRecords (out, cues, cueKeys);
        }

        void readSampler (std::istream& stream, uint64_t bodySize, Value& element)
        {
            uint8_t header[36];
            Impl::readBytes (stream, header, sizeof (header));

            for (size_t i = 0; i < samplerKeys.size(); ++i)
                element.addMember (samplerKeys[i], static_cast<int64_t> (Impl::readLittleEndian<uint32_t> (header + 4 * i)));

            const auto numLoops = Impl::readLittleEndian<uint32_t> (header + 28);
            const auto samplerDataLength = static_cast<uint64_t> (Impl::readLittleEndian<uint32_t> (header + 32));
            const auto loopsEnd = 36 + 24 * static_cast<uint64_t> (numLoops);

            if (loopsEnd > bodySize || loopsEnd + samplerDataLength > bodySize)
                throw Impl::FormatException();

            const auto loops = Impl::readBytes (stream, 24 * static_cast<uint64_t> (numLoops));
            element.addMember ("loops", readRecords (loops.data(), numLoops, loopKeys));
            element.addMember ("samplerData", Impl::toBase64 (Impl::readBytes (stream, samplerDataLength)));
        }

        void writeSampler (Impl::ByteWriter& out, const ValueView& element)
        {
            const auto loops = element["loops"];
            const auto samplerData = Impl::decodeBase64OrEmpty (textMember (element, "samplerData"));

            for (auto* key : samplerKeys)
                out.add (static_cast<uint32_t> (numberOf (element, key)));

            out.add (countOfArray (loops));
            out.add (static_cast<uint32_t> (samplerData.size()));

            if (loops.isArray())
                writeRecords (out, loops, loopKeys);

            out.addBytes (samplerData);
        }

        void readBroadcastExtension (std::istream& stream, uint64_t bodySize, Value& element)
        {
            std::vector<uint8_t> body (bextFixedLength);
            Impl::readBytes (stream, body.data(), body.size());

            const auto* data = body.data();
            element.addMember ("description", Impl::textOf (data, 256));
            element.addMember ("originator", Impl::textOf (data + 256, 32));
            element.addMember ("originatorRef", Impl::textOf (data + 288, 32));
            element.addMember ("originationDate", Impl::textOf (data + 320, 10));
            element.addMember ("originationTime", Impl::textOf (data + 330, 8));
            element.addMember ("timeRef", Impl::readLittleEndian<int64_t> (data + 338));
            element.addMember ("version", static_cast<int32_t> (Impl::readLittleEndian<uint16_t> (data + 346)));

            std::string umid;

            for (size_t i = 0; i < umidLength; ++i)
            {
                umid += "0123456789abcdef"[data[348 + i] >> 4];
                umid += "0123456789abcdef"[data[348 + i] & 15];
            }

            element.addMember ("umid", umid);

            for (size_t i = 0; i < loudnessKeys.size(); ++i)
                element.addMember (loudnessKeys[i], static_cast<int32_t> (Impl::readLittleEndian<uint16_t> (data + 412 + 2 * i)));

            std::string history;

            if (bodySize > bextFixedLength)
            {
                const auto historyBytes = Impl::readBytes (stream, bodySize - bextFixedLength);
                history = Impl::textOf (historyBytes.data(), historyBytes.size());
            }

            element.addMember ("codingHistory", history);
        }

        void writeBroadcastExtension (Impl::ByteWriter& out, const ValueView& element)
        {
            out.addFixedText (textMember (element, "description"), 256);
            out.addFixedText (textMember (element, "originator"), 32);
            out.addFixedText (textMember (element, "originatorRef"), 32);
            out.addFixedText (textMember (element, "originationDate"), 10);
            out.addFixedText (textMember (element, "originationTime"), 8);
            out.add (static_cast<uint64_t> (numberOf (element, "timeRef")));
            out.add (static_cast<uint16_t> (numberOf (element, "version")));

            // 128 hexadecimal digits give the 64 bytes; anything else gives zeros.
            const auto umid = textMember (element, "umid");
            std::array<uint8_t, umidLength> umidBytes {};

            if (umid.size() == 2 * umidLength)
            {
                for (size_t i = 0; i < umidLength; ++i)
                {
                    const auto high = hexDigit (umid[2 * i]);
                    const auto low = hexDigit (umid[2 * i + 1]);

                    if (high < 0 || low < 0)
                    {
                        umidBytes.fill (0);
                        break;
                    }

                    umidBytes[i] = static_cast<uint8_t> (high * 16 + low);
                }
            }

            out.bytes.insert (out.bytes.end(), umidBytes.begin(), umidBytes.end());

            for (auto* key : loudnessKeys)
                out.add (static_cast<uint16_t> (numberOf (element, key)));

            out.addZeros (180);
            out.addText (textMember (element, "codingHistory"));
        }

        void readList (std::istream& stream, uint64_t bodyStart, uint64_t bodySize, Value& element)
        {
            const auto listType = Impl::readIdentifier (stream);
            const auto bodyEnd = bodyStart + bodySize;

            if (! isInfoList (listType))
            {
                element.addMember ("listType", listType);
                element.addMember ("data", Impl::toBase64 (Impl::readBytes (stream, bodySize > 4 ? bodySize - 4 : 0)));
                return;
            }

            auto items = Value::createEmptyArray();
            auto position = bodyStart + 4;

            while (position + 8 <= bodyEnd)
            {
                const auto id = Impl::readIdentifier (stream);
                const auto size = std::min<uint64_t> (Impl::read<uint32_t> (stream), bodyEnd - (position + 8));
                const auto text = Impl::readBytes (stream, size);

                auto item = Value::createObject ({});
                item.addMember ("type", id);
                item.addMember ("value", Impl::textOf (text.data(), text.size()));
                items.addArrayElement (item);

                position += 8 + size + (size & 1);

                if (position + 8 <= bodyEnd)
                    Impl::seekTo (stream, position);
            }

            element.addMember ("items", items);
        }

        void writeList (Impl::ByteWriter& out, const ValueView& element)
        {
            const auto listType = element["listType"];

            if (listType.isString())
            {
                const auto text = listType.readAsString();

                if (text.size() != 4)
                    throw Impl::FormatException();

                out.addText (text);
            }
            else
            {
                out.addText ("INFO");
            }

            if (const auto data = element["data"]; data.isString())
            {
                out.addBytes (Impl::decodeBase64OrEmpty (data.readAsString()));
            }
            else if (const auto items = element["items"]; items.isArray())
            {
                for (const auto item : items)
                {
                    const auto id = identifierOf (item);
                    const auto text = textMember (item, "value");

                    out.addText (id);
                    out.add (static_cast<uint32_t> (text.size()));
                    out.addText (text);

                    if ((text.size() & 1) != 0)
                        out.addZeros (1);
                }
            }
        }
    } // namespace

    //==============================================================================
    std::string Impl::toBase64 (const uint8_t* data, size_t size)
    {
        std::string result;
        result.reserve ((size + 2) / 3 * 4);

        for (size_t i = 0; i < size; i += 3)
        {
            const auto remaining = size - i;
            uint32_t group = static_cast<uint32_t> (data[i]) << 16;

            if (remaining > 1)
                group |= static_cast<uint32_t> (data[i + 1]) << 8;
            if (remaining > 2)
                group |= data[i + 2];

            result += base64Alphabet[(group >> 18) & 63];
            result += base64Alphabet[(group >> 12) & 63];
            result += remaining > 1 ? base64Alphabet[(group >> 6) & 63] : '=';
            result += remaining > 2 ? base64Alphabet[group & 63] : '=';
        }

        return result;
    }

    bool Impl::fromBase64 (std::string_view text, std::vector<uint8_t>& result)
    {
        result.clear();

        if (text.size() % 4 != 0)
            return false;

        size_t padding = 0;

        if (! text.empty() && text.back() == '=')
            padding = text.size() > 1 && text[text.size() - 2] == '=' ? 2 : 1;

        result.reserve (text.size() / 4 * 3);

        for (size_t i = 0; i < text.size(); i += 4)
        {
            const bool isLastGroup = i + 4 == text.size();
            const auto digitsInGroup = isLastGroup ? 4 - padding : 4;
            uint32_t group = 0;

            for (size_t j = 0; j < 4; ++j)
            {
                int digit = 0;

                if (j < digitsInGroup)
                {
                    digit = base64Digit (text[i + j]);

                    if (digit < 0)
                        return false;
                }

                group = (group << 6) | static_cast<uint32_t> (digit);
            }

            result.push_back (static_cast<uint8_t> (group >> 16));

            if (digitsInGroup > 2)
                result.push_back (static_cast<uint8_t> (group >> 8));
            if (digitsInGroup > 3)
                result.push_back (static_cast<uint8_t> (group));
        }

        return true;
    }

    std::vector<uint8_t> Impl::decodeBase64OrEmpty (std::string_view text)
    {
        std::vector<uint8_t> result;

        if (! fromBase64 (text, result))
            result.clear();

        return result;
    }

    //==============================================================================
    bool Impl::isKnownMetadataChunk (std::string_view id)
    {
        return id == "bext" || id == "cue " || id == "smpl" || id == "LIST" || id == "inst" || id == "INST" || id == "acid" || id == "Kxvn" || id == "axml";
    }

    void Impl::readMetadataChunk (std::istream& stream, std::string_view id, uint64_t bodySize, uint64_t streamLength, Value& metadata)
    {
        const auto bodyStart = getPosition (stream);
        bodySize = std::min (bodySize, streamLength > bodyStart ? streamLength - bodyStart : 0);

        auto element = Value::createObject ({});
        element.addMember ("type", id);

        if (id == "acid")
            readAcid (stream, element);
        else if (id == "inst" || id == "INST")
            readInstrument (stream, element);
        else if (id == "cue ")
            readCues (stream, bodySize, element);
        else if (id == "smpl")
            readSampler (stream, bodySize, element);
        else if (id == "bext")
            readBroadcastExtension (stream, bodySize, element);
        else if (id == "LIST")
            readList (stream, bodyStart, bodySize, element);
        else if (id == "Kxvn" || id == "axml")
        {
            const auto body = readBytes (stream, bodySize);
            element.addMember ("content", textOf (body.data(), body.size()));
        }
        else
            element.addMember ("content", toBase64 (readBytes (stream, bodySize)));

        if (! metadata.isArray())
            metadata = Value::createEmptyArray();

        metadata.addArrayElement (element);
    }

    std::vector<uint8_t> Impl::createChunk (const ValueView& element)
    {
        const auto id = identifierOf (element);

        ByteWriter body;

        if (id == "acid")
            writeAcid (body, element);
        else if (id == "inst" || id == "INST")
            writeInstrument (body, element);
        else if (id == "cue ")
            writeCues (body, element);
        else if (id == "smpl")
            writeSampler (body, element);
        else if (id == "bext")
            writeBroadcastExtension (body, element);
        else if (id == "LIST")
            writeList (body, element);
        else if (id == "Kxvn" || id == "axml")
            body.addText (textMember (element, "content"));
        else
            body.addBytes (decodeBase64OrEmpty (textMember (element, "content")));

        const auto bodyLength = body.bytes.size();

        if (bodyLength > 0xffffffffu)
            throw FormatException();

        ByteWriter chunk;
        chunk.bytes.reserve (8 + bodyLength + 1);
        chunk.addText (id);
        chunk.add (static_cast<uint32_t> (bodyLength));
        chunk.addBytes (body.bytes);

        if ((bodyLength & 1) != 0)
            chunk.addZeros (1);

        return std::move (chunk.bytes);
    }
} // namespace plenk::audio
