// The cost of a burst of edit changes seen by the edit's tree watcher, up to the one playback
// rebuild the burst ends in. The counter "rebuilds" is the number of rebuilds per burst.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

using namespace ostrel::engine;

namespace
{
    constexpr int changesPerBurst = 10000;

    /** Settings and caches in a folder of the benchmark's own, removed afterwards. */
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

    void runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void burstOfClipChanges (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zephlan_bench_", "", false);

        {
            Engine engine (std::make_unique<BenchStorage> (folder), nullptr, std::make_unique<NoDevicesBehaviour>());
            auto tree = juce::ValueTree::fromXml ("<EDIT><TRACK><AUDIOCLIP start='0' length='1'/><MIDICLIP start='1' length='1'/></TRACK><TEMPOTRACK/></EDIT>");
            Edit edit (Edit::Options { engine, tree, {}, Edit::forEditing });
            auto& transport = edit.getTransport();

            auto track = edit.state.getChildWithName ("TRACK");
            auto audio = track.getChildWithName ("AUDIOCLIP");
            auto midi = track.getChildWithName ("MIDICLIP");
            runMessageLoopUntil ([&]
                                 { return ! edit.restartPlaybackPending.load(); },
                                 1000);

            int rebuilds = 0;
            double value = 0.0;

            for (auto _ : state)
            {
                const auto before = transport.numEditChangeNotices.load();

                for (int i = 0; i < changesPerBurst; ++i)
                {
                    value += 0.001;
                    (i % 2 == 0 ? audio : midi).setProperty ("start", value, nullptr);
                }

                runMessageLoopUntil ([&]
                                     { return ! edit.restartPlaybackPending.load(); },
                                     1000);
                rebuilds += transport.numEditChangeNotices.load() - before;
            }

            state.counters["rebuilds"] = benchmark::Counter ((double) rebuilds / (double) state.iterations());
            state.SetItemsProcessed (state.iterations() * changesPerBurst);
        }

        folder.deleteRecursively();
    }
} // namespace

BENCHMARK (burstOfClipChanges)->Unit (benchmark::kMillisecond);
