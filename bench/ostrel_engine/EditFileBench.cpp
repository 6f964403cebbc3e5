// Saving and loading a large edit: 400 audio tracks of 100 MIDI clips each. "Save" is a full
// write of the edit file (state flushed, XML written beside the file and renamed over it);
// "LoadTree" reads the file back into a tree (older layouts converted); "LoadEdit" also builds
// the edit; "QueueQuickCopy" is what an automatic save costs the message thread.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/model/edit/ostrel_ThreadedEditFileWriter.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

using namespace ostrel::engine;

namespace
{
    constexpr int numTracks = 400, clipsPerTrack = 100;

    struct BenchStorage : public PropertyStorage
    {
        explicit BenchStorage (const juce::File& f)
            : PropertyStorage ("ZephlanBench")
            , folder (f)
        {
        }

        juce::File getAppPrefsFolder() override
        {
            folder.createDirectory();
            return folder;
        }

        juce::File getAppCacheFolder() override { return getAppPrefsFolder(); }

        juce::File folder;
    };

    struct NoDevicesBehaviour : public EngineBehaviour
    {
        bool initialiseDevicesOnStartup() override { return false; }
        bool includeSystemAudioDeviceTypes() override { return false; }
    };

    juce::ValueTree makeLargeEditState()
    {
        juce::ValueTree edit ("EDIT");
        int nextID = 1001;

        for (int t = 0; t < numTracks; ++t)
        {
            juce::ValueTree track ("TRACK", { { "id", nextID++ }, { "name", "Track " + juce::String (t + 1) } });

            for (int c = 0; c < clipsPerTrack; ++c)
                track.appendChild (juce::ValueTree ("MIDICLIP", { { "id", nextID++ }, { "name", "Clip " + juce::String (c + 1) }, { "start", c * 2.0 }, { "length", 1.5 }, { "offset", 0.0 } }), nullptr);

            edit.appendChild (track, nullptr);
        }

        return edit;
    }

    /** An engine and a large edit saved to a file, in a folder of the benchmark's own. */
    struct LargeEdit
    {
        LargeEdit()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zephlan_bench_", "", false))
            , file (folder.getChildFile ("Large.ostreledit"))
        {
            engine = std::make_unique<Engine> (std::make_unique<BenchStorage> (folder.getChildFile ("prefs")), nullptr, std::make_unique<NoDevicesBehaviour>());
            edit = loadEditFromState (
                *engine, makeLargeEditState(), [f = file]
                { return f; },
                Edit::forEditing);
            EditFileOperations (*edit).writeToFile (file, false);
        }

        ~LargeEdit()
        {
            edit.reset();
            engine.reset();
            folder.deleteRecursively();
        }

        juce::File folder, file;
        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };

    void saveLargeEdit (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        LargeEdit large;
        EditFileOperations ops (*large.edit);

        for (auto _ : state)
            benchmark::DoNotOptimize (ops.writeToFile (large.file, false));

        state.counters["bytes"] = (double) large.file.getSize();
        state.SetItemsProcessed (state.iterations() * numTracks * clipsPerTrack);
    }

    void loadLargeEditTree (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        LargeEdit large;

        for (auto _ : state)
            benchmark::DoNotOptimize (loadEditFromFile (*large.engine, large.file, ProjectItemID (1, 2)));

        state.SetItemsProcessed (state.iterations() * numTracks * clipsPerTrack);
    }

    void loadLargeEdit (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        LargeEdit large;

        for (auto _ : state)
        {
            auto edit = loadEditFromFile (*large.engine, large.file, Edit::forEditing);
            benchmark::DoNotOptimize (edit.get());
        }

        state.SetItemsProcessed (state.iterations() * numTracks * clipsPerTrack);
    }

    void queueQuickCopyOfLargeEdit (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        LargeEdit large;
        EditFileOperations ops (*large.edit);
        const auto tempFile = EditFileOperations::getTempVersionFile (large.file);

        for (auto _ : state)
        {
            ops.writeToFile (tempFile, true);

            state.PauseTiming();
            ThreadedEditFileWriter::getInstance()->waitUntilQueueEmpty();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * numTracks * clipsPerTrack);
    }
} // namespace

BENCHMARK (saveLargeEdit)->Unit (benchmark::kMillisecond);
BENCHMARK (loadLargeEditTree)->Unit (benchmark::kMillisecond);
BENCHMARK (loadLargeEdit)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (queueQuickCopyOfLargeEdit)->Unit (benchmark::kMillisecond);
