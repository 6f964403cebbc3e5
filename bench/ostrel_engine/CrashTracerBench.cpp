// The cost of opening and closing traced scopes, alone and with several threads
// sharing the one crash-trace stack.

#include <benchmark/benchmark.h>

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

using namespace ostrel::engine;

namespace
{
    void scopePushPop (benchmark::State& state)
    {
        for (auto _ : state)
        {
            CrashTracer::Scope scope (__FILE__, "scopePushPop", __LINE__);
            benchmark::DoNotOptimize (&scope);
        }

        state.SetItemsProcessed (state.iterations());
    }

    void nestedScopes (benchmark::State& state)
    {
        for (auto _ : state)
        {
            CrashTracer::Scope outer (__FILE__, "outer", __LINE__);
            CrashTracer::Scope middle (__FILE__, "middle", __LINE__);
            CrashTracer::Scope inner (__FILE__, "inner", __LINE__, "Plugin");
            benchmark::DoNotOptimize (&inner);
        }

        state.SetItemsProcessed (state.iterations() * 3);
    }

    void tracedFunction (benchmark::State& state)
    {
        for (auto _ : state)
        {
            CRASH_TRACER;
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations());
    }
} // namespace

BENCHMARK (scopePushPop)->Threads (1)->Threads (2)->Threads (4)->Threads (8)->UseRealTime();
BENCHMARK (nestedScopes)->Threads (1)->Threads (8)->UseRealTime();
BENCHMARK (tracedFunction);
