// Reading and writing typed values as JSON text and in their binary form, in MB/s
// of text or serialised bytes.

#include <plenk/json/plenk_JSON.h>
#include <plenk/value/plenk_Value.h>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    // A document of records with texts, integers, floats, flags, a list and a nested object.
    const std::string& recordsDocument()
    {
        static const std::string text = []
        {
            auto list = plenk::value::Value::createEmptyArray();

            for (int i = 0; i < 2000; ++i)
            {
                auto record = plenk::value::Value::createObject ({});
                record.addMember ("id", i);
                record.addMember ("name", "Item number " + std::to_string (i));
                record.addMember ("gain", 0.37 * i - 100.0);
                record.addMember ("enabled", i % 3 == 0);

                auto tags = plenk::value::Value::createEmptyArray();
                tags.addArrayElement ("drums");
                tags.addArrayElement (i % 2 == 0 ? "loop" : "one-shot");
                record.addMember ("tags", tags);

                auto position = plenk::value::Value::createObject ({});
                position.addMember ("x", i * 1.25);
                position.addMember ("y", -i * 0.5);
                record.addMember ("position", position);

                list.addArrayElement (record);
            }

            auto root = plenk::value::Value::createObject ({});
            root.addMember ("records", list);
            return plenk::json::toString (root, true);
        }();

        return text;
    }

    // A document of numbers alone: the number reader and writer.
    const std::string& numbersDocument()
    {
        static const std::string text = []
        {
            auto list = plenk::value::Value::createEmptyArray();
            double x = 0.5;

            for (int i = 0; i < 50000; ++i)
            {
                x = x * 3.9 * (1.0 - x); // spread over many digits
                list.addArrayElement (x * 1000.0);
            }

            return plenk::json::toString (list);
        }();

        return text;
    }

    // Many distinct texts: the string dictionary's index.
    const std::string& textsDocument()
    {
        static const std::string text = []
        {
            auto list = plenk::value::Value::createEmptyArray();

            for (int i = 0; i < 200000; ++i)
                list.addArrayElement ("sample " + std::to_string ((i * 7919) % 200000));

            return plenk::json::toString (list);
        }();

        return text;
    }

    void parseJSON (benchmark::State& state, const std::string& text)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (plenk::json::parse (text));

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.size()));
    }

    void writeJSON (benchmark::State& state, const std::string& text, bool useLineBreaks)
    {
        const auto value = plenk::json::parse (text);
        size_t written = 0;

        for (auto _ : state)
        {
            auto output = plenk::json::toString (value, useLineBreaks);
            written = output.size();
            benchmark::DoNotOptimize (output);
        }

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (written));
    }

    void BM_JSONParseRecords (benchmark::State& state) { parseJSON (state, recordsDocument()); }
    void BM_JSONParseNumbers (benchmark::State& state) { parseJSON (state, numbersDocument()); }
    void BM_JSONParseDistinctTexts (benchmark::State& state) { parseJSON (state, textsDocument()); }
    void BM_JSONWriteRecords (benchmark::State& state) { writeJSON (state, recordsDocument(), false); }
    void BM_JSONWriteRecordsWithLineBreaks (benchmark::State& state) { writeJSON (state, recordsDocument(), true); }
    void BM_JSONWriteNumbers (benchmark::State& state) { writeJSON (state, numbersDocument(), false); }

    void BM_BinarySerialise (benchmark::State& state)
    {
        const auto value = plenk::json::parse (recordsDocument());
        size_t written = 0;

        for (auto _ : state)
        {
            auto bytes = value.serialise();
            written = bytes.size();
            benchmark::DoNotOptimize (bytes);
        }

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (written));
    }

    void BM_BinaryDeserialise (benchmark::State& state)
    {
        const auto bytes = plenk::json::parse (recordsDocument()).serialise();

        for (auto _ : state)
        {
            plenk::value::InputData input { bytes.data(), bytes.data() + bytes.size() };
            benchmark::DoNotOptimize (plenk::value::Value::deserialise (input));
        }

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (bytes.size()));
    }

    void BM_BinaryDeserialiseInPlace (benchmark::State& state)
    {
        const auto bytes = plenk::json::parse (recordsDocument()).serialise();

        for (auto _ : state)
        {
            plenk::value::InputData input { bytes.data(), bytes.data() + bytes.size() };
            plenk::value::ValueView::deserialise (input, [] (const plenk::value::ValueView& v)
                                                  { benchmark::DoNotOptimize (v.getRawData()); });
        }

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (bytes.size()));
    }
} // namespace

BENCHMARK (BM_JSONParseRecords);
BENCHMARK (BM_JSONParseNumbers);
BENCHMARK (BM_JSONParseDistinctTexts);
BENCHMARK (BM_JSONWriteRecords);
BENCHMARK (BM_JSONWriteRecordsWithLineBreaks);
BENCHMARK (BM_JSONWriteNumbers);
BENCHMARK (BM_BinarySerialise);
BENCHMARK (BM_BinaryDeserialise);
BENCHMARK (BM_BinaryDeserialiseInPlace);
