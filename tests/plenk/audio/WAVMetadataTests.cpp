#include "AudioTestFiles.h"
#include "WavBytes.h"

#include <plenk/json/plenk_JSON.h>

#include <gtest/gtest.h>

using namespace plenk::audio;
using namespace plenk::test::audio;
using plenk::value::Value;

namespace
{
    const std::string fmtChunk = Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 2, 16)).s;
    const std::string dataChunk = Bytes().chunk ("data", Bytes().u16 (1).u16 (2).s).s;

    std::unique_ptr<AudioFileReader> openWithChunks (const std::string& chunks)
    {
        return WAVAudioFileFormat().createReader (streamOf (riff (fmtChunk + chunks + dataChunk)));
    }

    /** The bytes a writer puts between its header and the data chunk for this
        metadata, or "(refused)" when it can't make the file.
    */
    std::string chunksWrittenFor (const Value& metadata)
    {
        auto p = wavProperties (1, 44100, BitDepth::int16);
        p.metadata = metadata;
        auto out = std::make_shared<std::ostringstream>();
        auto writer = WAVAudioFileFormat().createWriter (out, p);

        if (writer == nullptr)
            return "(refused)";

        writer.reset();
        const auto file = out->str();
        return file.substr (96, file.size() - 96 - 8);
    }

    Value metadataOf (const std::string& json) { return plenk::json::parse (json); }

    std::string bextBody (const std::string& history)
    {
        Bytes b;
        b.text ("A description").zeros (256 - 13);
        b.text ("Originator").zeros (22);
        b.text ("Ref").zeros (29);
        b.text ("2024-01-02");
        b.text ("10:20:30");
        b.u64 (0x123456789abcull);
        b.u16 (2);

        for (int i = 0; i < 64; ++i)
            b.u8 (static_cast<uint32_t> (i * 4 + 3));

        b.u16 (0xff9c).u16 (1200).u16 (0x8000).u16 (7).u16 (65535);
        b.zeros (180);
        return b.text (history).s;
    }
} // namespace

//==============================================================================
TEST (WAVMetadata, EveryKindOfChunkSurvivesAReadAndAWrite)
{
    const auto chunks = Bytes()
                            .chunk ("acid", Bytes().u32 (0b10101).u16 (60).zeros (6).u32 (8).u16 (4).u16 (3).num (0x42f10000u).s)
                            .chunk ("inst", Bytes().u8 (60).u8 (0xf6).u8 (0xfd).u8 (0).u8 (127).u8 (1).u8 (127).s)
                            .chunk ("INST", Bytes().u8 (61).u8 (2).u8 (3).u8 (4).u8 (5).u8 (6).u8 (7).s)
                            .chunk ("cue ", Bytes().u32 (2).u32 (1).u32 (0).text ("data").u32 (0).u32 (0).u32 (100).u32 (2).u32 (5).text ("data").u32 (0).u32 (0).u32 (0xfffffff0u).s)
                            .chunk ("smpl", Bytes().u32 (1).u32 (2).u32 (22675).u32 (60).u32 (0x80000000u).u32 (0).u32 (0).u32 (1).u32 (3).u32 (7).u32 (0).u32 (10).u32 (99).u32 (0).u32 (0).text ("xyz").s)
                            .chunk ("bext", bextBody ("A=PCM\r\n"))
                            .chunk ("LIST", Bytes().text ("INFO").chunk ("INAM", "Song").chunk ("IART", "Art").s)
                            .chunk ("LIST", Bytes().text ("adtl").chunk ("labl", Bytes().u32 (1).text ("Verse").s).s)
                            .chunk ("Kxvn", "key text")
                            .chunk ("axml", "<x/>")
                            .chunk ("zzzz", "\x01\x02\x03")
                            .s;

    auto reader = openWithChunks (chunks);
    ASSERT_NE (reader, nullptr);
    const auto& metadata = reader->getProperties().metadata;
    ASSERT_TRUE (metadata.isArray());
    ASSERT_EQ (metadata.size(), 11u);
    EXPECT_EQ (reader->getProperties().numFrames, 2u);

    const char* expected[] = {
        R"({"type": "acid", "isOneShot": true, "isRootNoteSet": false, "isStretchOn": true, "isDiskBased": false, "acidizerFlag": true, "rootNote": 60, "numBeats": 8, "meterDenominator": 4, "meterNumerator": 3, "tempo": 120.5})",
        R"({"type": "inst", "baseNote": 60, "fineTuning": -10, "gainDecibels": -3, "lowNote": 0, "highNote": 127, "lowVelocity": 1, "highVelocity": 127})",
        R"({"type": "INST", "baseNote": 61, "fineTuning": 2, "gainDecibels": 3, "lowNote": 4, "highNote": 5, "lowVelocity": 6, "highVelocity": 7})",
        R"({"type": "cue ", "cues": [{"ID": 1, "position": 0, "dataChunkID": 1635017060, "chunkStart": 0, "blockStart": 0, "sampleStart": 100}, {"ID": 2, "position": 5, "dataChunkID": 1635017060, "chunkStart": 0, "blockStart": 0, "sampleStart": 4294967280}]})",
        R"({"type": "smpl", "manufacturerCode": 1, "productID": 2, "samplePeriod": 22675, "midiUnityNote": 60, "midiPitchFraction": 2147483648, "smpteFormat": 0, "smpteOffset": 0, "loops": [{"ID": 7, "loopType": 0, "startByte": 10, "endByte": 99, "fractionalOffset": 0, "playCount": 0}], "samplerData": "eHl6"})",
        nullptr,
        R"({"type": "LIST", "items": [{"type": "INAM", "value": "Song"}, {"type": "IART", "value": "Art"}]})",
        R"({"type": "LIST", "listType": "adtl", "data": "bGFibAkAAAABAAAAVmVyc2UA"})",
        R"({"type": "Kxvn", "content": "key text"})",
        R"({"type": "axml", "content": "<x/>"})",
        R"({"type": "zzzz", "content": "AQID"})",
    };

    for (uint32_t i = 0; i < 11; ++i)
    {
        if (expected[i] != nullptr)
        {
            EXPECT_EQ (plenk::json::toString (metadata[i]), expected[i]) << i;
        }
    }

    const auto bext = metadata[5];
    EXPECT_EQ (bext["type"].readAsString(), "bext");
    EXPECT_EQ (bext["description"].readAsString(), "A description");
    EXPECT_EQ (bext["originator"].readAsString(), "Originator");
    EXPECT_EQ (bext["originatorRef"].readAsString(), "Ref");
    EXPECT_EQ (bext["originationDate"].readAsString(), "2024-01-02");
    EXPECT_EQ (bext["originationTime"].readAsString(), "10:20:30");
    EXPECT_EQ (bext["timeRef"].readAsInt64(), 0x123456789abcll);
    EXPECT_EQ (bext["version"].readAsInt32(), 2);
    EXPECT_EQ (bext["umid"].readAsString().substr (0, 10), "03070b0f13");
    EXPECT_EQ (bext["umid"].readAsString().size(), 128u);
    EXPECT_EQ (bext["loudnessValue"].readAsInt32(), 0xff9c) << "read as unsigned 16 bits";
    EXPECT_EQ (bext["loudnessRange"].readAsInt32(), 1200);
    EXPECT_EQ (bext["maxTruePeakLevel"].readAsInt32(), 0x8000);
    EXPECT_EQ (bext["maxShortTermLoudness"].readAsInt32(), 65535);
    EXPECT_EQ (bext["codingHistory"].readAsString(), "A=PCM\r\n");

    // Writing the metadata back gives the same chunks, byte for byte.
    EXPECT_EQ (chunksWrittenFor (metadata), chunks);

    // And the written file reads back to the same metadata.
    auto p = reader->getProperties();
    auto rewritten = WAVAudioFileFormat().createReader (streamOf (makeWav (p, makeSignal (1, 3, 44100))));
    ASSERT_NE (rewritten, nullptr);
    EXPECT_EQ (plenk::json::toString (rewritten->getProperties().metadata), plenk::json::toString (metadata));
}

TEST (WAVMetadata, WritesFieldsAtTheirWidths)
{
    const auto longText = std::string (300, 'd');
    auto element = Value::createObject ({});
    element.addMember ("type", "bext");
    element.addMember ("description", longText);
    element.addMember ("originator", 42); // not a string: empty
    element.addMember ("umid", std::string (128, 'A'));
    element.addMember ("loudnessValue", -100);
    element.addMember ("codingHistory", "hist");
    auto metadata = Value::createEmptyArray();
    metadata.addArrayElement (element);

    const auto written = chunksWrittenFor (metadata);
    ASSERT_EQ (written.size(), 8u + 606);
    EXPECT_EQ (written.substr (0, 4), "bext");
    EXPECT_EQ (numberAt<uint32_t> (written, 4), 606u);
    EXPECT_EQ (written.substr (8, 256), std::string (256, 'd'));
    EXPECT_EQ (written.substr (8 + 256, 32), std::string (32, '\0'));
    EXPECT_EQ (written.substr (8 + 348, 64), std::string (64, '\xaa'));
    EXPECT_EQ (numberAt<uint16_t> (written, 8 + 412), 0xff9cu);
    EXPECT_EQ (written.substr (8 + 602), "hist");

    // A umid of any other length, or with other characters, writes zeros.
    for (auto umid : { std::string (127, 'a'), std::string (126, 'a') + "zz" })
    {
        auto odd = Value::createObject ({});
        odd.addMember ("type", "bext");
        odd.addMember ("umid", umid);
        auto m = Value::createEmptyArray();
        m.addArrayElement (odd);
        EXPECT_EQ (chunksWrittenFor (m).substr (8 + 348, 64), std::string (64, '\0'));
    }

    // Missing numbers are 0, notes keep their low bits, and "inst" is padded.
    const auto inst = chunksWrittenFor (metadataOf (R"([{"type": "inst", "baseNote": 316, "fineTuning": -10}])"));
    EXPECT_EQ (inst, Bytes().text ("inst").u32 (7).u8 (60).u8 (0xf6).zeros (5).zeros (1).s);

    const auto acid = chunksWrittenFor (metadataOf (R"([{"type": "acid", "rootNote": 65537, "isDiskBased": true, "tempo": 90}])"));
    EXPECT_EQ (acid, Bytes().text ("acid").u32 (24).u32 (8).u16 (1).zeros (6).u32 (0).u16 (0).u16 (0).num (0x42b40000u).s);

    // A list with items is an INFO list, its texts written without terminators.
    const auto list = chunksWrittenFor (metadataOf (R"([{"type": "LIST", "items": [{"type": "INAM", "value": "Name"}, {"type": "ICMT", "value": "odd"}]}])"));
    EXPECT_EQ (list, Bytes().chunk ("LIST", Bytes().text ("INFO").chunk ("INAM", "Name").chunk ("ICMT", "odd").s).s);

    // Text that isn't Base64 gives an empty body.
    EXPECT_EQ (chunksWrittenFor (metadataOf (R"([{"type": "abcd", "content": "not base64!"}])")), Bytes().text ("abcd").u32 (0).s);
    EXPECT_EQ (chunksWrittenFor (metadataOf (R"([{"type": "abcd", "content": "QUJD="}])")), Bytes().text ("abcd").u32 (0).s);
    EXPECT_EQ (chunksWrittenFor (metadataOf (R"([{"type": "abcd", "content": "QQ=="}])")), Bytes().chunk ("abcd", "A").s);

    // Metadata that isn't an array writes no chunks; missing loops are no loops.
    EXPECT_EQ (chunksWrittenFor (metadataOf (R"({"type": "abcd"})")), "");
    EXPECT_EQ (chunksWrittenFor (metadataOf (R"([{"type": "smpl"}])")), Bytes().text ("smpl").u32 (36).zeros (36).s);
}

TEST (WAVMetadata, BadElementsMakeTheWriterFail)
{
    const char* refused[] = {
        R"([{"type": "abc"}])",
        R"([{"type": "abcde"}])",
        R"([{"type": ""}])",
        R"([{"type": 1234}])",
        R"([{"content": "AQID"}])",
        R"([{"type": "cue "}])",
        R"([{"type": "cue ", "cues": 5}])",
        R"([{"type": "LIST", "items": [{"type": "LONGER", "value": "x"}]}])",
        R"([{"type": "LIST", "listType": "wrong length", "data": ""}])",
        R"([5])",
    };

    for (auto* json : refused)
        EXPECT_EQ (chunksWrittenFor (metadataOf (json)), "(refused)") << json;
}

TEST (WAVMetadata, ShortBodiesOfCountedRecordsFailTheOpen)
{
    // Each list holds one record more than its body has room for.
    EXPECT_EQ (openWithChunks (Bytes().chunk ("cue ", Bytes().u32 (2).zeros (24).s).s), nullptr);
    EXPECT_EQ (openWithChunks (Bytes().chunk ("smpl", Bytes().zeros (28).u32 (2).u32 (0).zeros (24).s).s), nullptr);
    EXPECT_EQ (openWithChunks (Bytes().chunk ("smpl", Bytes().zeros (28).u32 (0).u32 (5).text ("abcd").s).s), nullptr);

    // A cue count that fits opens.
    auto fits = openWithChunks (Bytes().chunk ("cue ", Bytes().u32 (1).zeros (24).s).s);
    ASSERT_NE (fits, nullptr);
    EXPECT_EQ (fits->getProperties().metadata[0]["cues"].size(), 1u);

    // Texts end at their first NUL; list items never reach past their list.
    auto texts = openWithChunks (Bytes()
                                     .chunk ("Kxvn", std::string ("abc\0def", 7))
                                     .chunk ("LIST", Bytes().text ("info").text ("INAM").u32 (100).text ("Name").s)
                                     .s);
    ASSERT_NE (texts, nullptr);
    EXPECT_EQ (plenk::json::toString (texts->getProperties().metadata),
               R"([{"type": "Kxvn", "content": "abc"}, {"type": "LIST", "items": [{"type": "INAM", "value": "Name"}]}])");
}
