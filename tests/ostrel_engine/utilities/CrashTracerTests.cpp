#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace ostrel::engine;

namespace
{
    /** Collects what is logged while it is the current logger. */
    struct LogCapture : public juce::Logger
    {
        LogCapture() { juce::Logger::setCurrentLogger (this); }
        ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            lines.add (message);
        }

        juce::StringArray getLines()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            return lines;
        }

        std::mutex mutex;
        juce::StringArray lines;
    };

    /** A thread that opens and closes scopes on request, so that tests can interleave the
        scopes of several threads in a known order. */
    class ScopeThread
    {
    public:
        ScopeThread()
            : thread ([this]
                      { run(); })
        {
            threadID = call ([]
                             { return juce::Thread::getCurrentThreadId(); });
        }

        ~ScopeThread()
        {
            call ([this]
                  { scopes.clear(); return nullptr; });
            post ({});
            thread.join();
        }

        CrashTracer::Scope* open (const char* file, const char* function, int line, const char* plugin = nullptr)
        {
            return call ([=, this]
                         {
                             scopes.push_back (std::make_unique<CrashTracer::Scope> (file, function, line, plugin));
                             return scopes.back().get(); });
        }

        void close (CrashTracer::Scope* scope)
        {
            call ([=, this]
                  {
                      for (auto i = scopes.begin(); i != scopes.end(); ++i)
                          if (i->get() == scope)
                          {
                              scopes.erase (i);
                              break;
                          }

                      return nullptr; });
        }

        juce::Thread::ThreadID threadID = nullptr;

    private:
        std::mutex mutex;
        std::condition_variable condition;
        std::deque<std::function<void()>> tasks;
        std::vector<std::unique_ptr<CrashTracer::Scope>> scopes;
        std::thread thread;

        void post (std::function<void()> task)
        {
            {
                const std::lock_guard<std::mutex> sl (mutex);
                tasks.push_back (std::move (task));
            }

            condition.notify_one();
        }

        template <typename Function>
        auto call (Function f) -> decltype (f())
        {
            std::promise<decltype (f())> result;
            auto future = result.get_future();
            post ([&]
                  { result.set_value (f()); });
            return future.get();
        }

        void run()
        {
            for (;;)
            {
                std::function<void()> task;

                {
                    std::unique_lock<std::mutex> sl (mutex);
                    condition.wait (sl, [this]
                                    { return ! tasks.empty(); });
                    task = std::move (tasks.front());
                    tasks.pop_front();
                }

                if (! task)
                    return;

                task();
            }
        }
    };

    juce::String dumpThreadText (juce::Thread::ThreadID id)
    {
        juce::MemoryOutputStream out;
        CrashTracer::dumpThread (out, id);
        return out.toString();
    }

} // namespace

namespace crash_tracer_example
{
    struct Widget
    {
        static juce::String whereAmI (int& line)
        {
            line = __LINE__ + 1;
            CRASH_TRACER;
            return CrashTracer::getCrashLocation (juce::Thread::getCurrentThreadId());
        }

        static juce::String pluginInside()
        {
            CRASH_TRACER_PLUGIN ("Reverb");
            return CrashTracer::getCrashedPluginName (juce::Thread::getCurrentThreadId());
        }
    };
} // namespace crash_tracer_example

TEST (CrashTracerTests, AnEmptyStackReportsNothing)
{
    const auto self = juce::Thread::getCurrentThreadId();
    LogCapture log;

    EXPECT_EQ (CrashTracer::getNumScopes(), 0);
    CrashTracer::dumpToLog();
    EXPECT_TRUE (log.getLines().isEmpty());
    EXPECT_EQ (dumpThreadText (self), "");
    EXPECT_EQ (CrashTracer::getCrashLocation (self), "UnknownLocation");
    EXPECT_EQ (CrashTracer::getCrashedPluginName (self), "");
}

TEST (CrashTracerTests, CrashReportListsTheThreadsScopesMostRecentFirstWithThePluginLine)
{
    const auto self = juce::Thread::getCurrentThreadId();
    ScopeThread other;

    CrashTracer::Scope callback ("C:\\src\\ostrel\\Device.cpp", "ostrel::engine::DeviceManager::audioDeviceIOCallback", 10);
    auto* foreign = other.open ("/src/Other.cpp", "ostrel::engine::Other::run", 5, "Foreign");
    CrashTracer::Scope graph ("modules/ostrel_engine/playback/ostrel_Graph.cpp", "ostrel::engine::Graph::process", 20);
    CrashTracer::Scope plugin ("Plugin.cpp", "ostrel::engine::ExternalPlugin::applyToBuffer", 30, "Reverb");

    juce::MemoryOutputStream out;
    CrashTracer::writeCrashReport (out, self);

    EXPECT_EQ (out.toString(),
               "Crashed\r\n"
               "Thread 0:\n"
               "  ** Plugin crashed: Reverb\n"
               "  0: Plugin.cpp:ostrel::engine::ExternalPlugin::applyToBuffer:30\n"
               "  1: ostrel_Graph.cpp:ostrel::engine::Graph::process:20\n"
               "  2: Device.cpp:ostrel::engine::DeviceManager::audioDeviceIOCallback:10\n");

    EXPECT_EQ (CrashTracer::getCrashLocation (self), "Plugin.cpp:ostrel::engine::ExternalPlugin::applyToBuffer:30");
    EXPECT_EQ (CrashTracer::getCrashedPluginName (self), "Reverb");
    EXPECT_EQ (CrashTracer::getCrashLocation (other.threadID), "Other.cpp:ostrel::engine::Other::run:5");
    EXPECT_EQ (CrashTracer::getCrashedPluginName (other.threadID), "Foreign");

    other.close (foreign);
}

TEST (CrashTracerTests, DumpToLogGivesEachThreadItsOwnBlockNewestThreadFirst)
{
    const auto self = juce::Thread::getCurrentThreadId();
    ScopeThread other;
    LogCapture log;

    CrashTracer::Scope a1 ("a.cpp", "A::one", 1);
    auto* b1 = other.open ("b.cpp", "B::one", 11);
    CrashTracer::Scope a2 ("a.cpp", "A::two", 2);
    auto* b2 = other.open ("b.cpp", "B::two", 12, "Synth");

    CrashTracer::dumpToLog();

    EXPECT_EQ (log.getLines(), (juce::StringArray { "Thread 0:", "  ** Plugin crashed: Synth", "  0: b.cpp:B::two:12", "  1: b.cpp:B::one:11", "Thread 1:", "  0: a.cpp:A::two:2", "  1: a.cpp:A::one:1" }));

    // A scope closed out of order leaves the others in their order.
    other.close (b1);
    EXPECT_EQ (CrashTracer::getNumScopes(), 3);
    EXPECT_EQ (dumpThreadText (other.threadID), "Thread 0:\n  ** Plugin crashed: Synth\n  0: b.cpp:B::two:12\n");
    EXPECT_EQ (dumpThreadText (self), "Thread 0:\n  0: a.cpp:A::two:2\n  1: a.cpp:A::one:1\n");
    EXPECT_EQ (CrashTracer::getCrashedPluginName (self), "") << "a plugin scope of another thread is not ours";

    // Popping a scope that is not on the stack changes nothing.
    CrashTracer::popScope (b1);
    EXPECT_EQ (CrashTracer::getNumScopes(), 3);

    other.close (b2);
}

TEST (CrashTracerTests, TracedFunctionsAreNamedWithTheirQualifiedName)
{
    int line = 0;
    const auto location = crash_tracer_example::Widget::whereAmI (line);
    EXPECT_EQ (location, "CrashTracerTests.cpp:crash_tracer_example::Widget::whereAmI:" + juce::String (line))
        << "the file name is cut at the last '/'";

    EXPECT_EQ (crash_tracer_example::Widget::pluginInside(), "Reverb");
    EXPECT_EQ (CrashTracer::getNumScopes(), 0);

    struct Case
    {
        juce::String expected, actual;
    };

    const Case cases[] = {
        { "ostrel::engine::Foo::bar", CrashTracer::qualifiedFunctionName ("void ostrel::engine::Foo::bar(int)").text },
        { "ostrel::engine::Edit::Edit", CrashTracer::qualifiedFunctionName ("ostrel::engine::Edit::Edit(Options)").text },
        { "ns::make", CrashTracer::qualifiedFunctionName ("std::vector<int, std::allocator<int> > ns::make(int)").text },
        { "ns::Foo<T>::get", CrashTracer::qualifiedFunctionName ("const T& ns::Foo<T>::get() const [with T = int]").text },
        { "ns::Foo::operator<", CrashTracer::qualifiedFunctionName ("bool ns::Foo::operator<(const ns::Foo&) const").text },
        { "ns::Foo::operator()", CrashTracer::qualifiedFunctionName ("void ns::Foo::operator()(int)").text },
        { "{anonymous}::helper", CrashTracer::qualifiedFunctionName ("void {anonymous}::helper()").text },
        { "(anonymous namespace)::helper", CrashTracer::qualifiedFunctionName ("void (anonymous namespace)::helper()").text },
        { "ns::Foo::bar", CrashTracer::qualifiedFunctionName ("ns::Foo::bar()::<lambda()>").text },
        { "main", CrashTracer::qualifiedFunctionName ("int main()").text },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST (CrashTracerTests, StorageGrowsByHalfAndShrinksToNoLessThanAHundred)
{
    // The sizes below follow the storage from process start; other tests in the same
    // process leave it grown (CTest runs each test in a process of its own).
    if (CrashTracer::getNumAllocatedScopes() != 104 || CrashTracer::getNumScopes() != 0)
        GTEST_SKIP() << "needs the storage as reserved at start-up (64 reserved: 104 slots)";

    std::vector<std::unique_ptr<CrashTracer::Scope>> scopes;
    auto push = [&]
    { scopes.push_back (std::make_unique<CrashTracer::Scope> ("f.cpp", "f", (int) scopes.size())); };

    while (scopes.size() < 104)
        push();

    EXPECT_EQ (CrashTracer::getNumAllocatedScopes(), 104);
    push();
    EXPECT_EQ (CrashTracer::getNumAllocatedScopes(), 160) << "(105 + 52 + 8) rounded down to a multiple of 8";

    // Kept while the need is at least half the allocation, then cut to max (used, 100).
    while (scopes.size() > 80)
        scopes.pop_back();

    EXPECT_EQ (CrashTracer::getNumAllocatedScopes(), 160);
    scopes.pop_back();
    EXPECT_EQ (CrashTracer::getNumAllocatedScopes(), 100);

    while (scopes.size() < 1000)
        push();

    EXPECT_GE (CrashTracer::getNumAllocatedScopes(), 1000);
    scopes.clear();
    EXPECT_EQ (CrashTracer::getNumAllocatedScopes(), 100);
    EXPECT_EQ (CrashTracer::getNumScopes(), 0);
}

TEST (CrashTracerTests, DumpsRunSafelyWhileOtherThreadsPushAndPop)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;

    static constexpr const char* pluginNames[] = { "Compressor", "Ünïcödé plugin with a rather long name that is cut somewhere in the middle of a multi-byte character: ééééééééééééééééééé" };

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
                              {
                                  while (! stop)
                                  {
                                      CrashTracer::Scope outer ("outer.cpp", "Outer::run", t);
                                      CrashTracer::Scope inner ("inner.cpp", "Inner::run", t, pluginNames[t % 2]);
                                      CrashTracer::Scope innermost ("innermost.cpp", "Innermost::run", t);
                                  } });

    LogCapture log;

    for (int i = 0; i < 300; ++i)
    {
        CrashTracer::dumpToLog();

        for (auto& t : threads)
        {
            const auto id = (juce::Thread::ThreadID) t.native_handle();
            juce::MemoryOutputStream out;
            CrashTracer::writeCrashReport (out, id);
            EXPECT_TRUE (out.toString().startsWith ("Crashed\r\n"));
            CrashTracer::getCrashLocation (id);
            CrashTracer::getCrashedPluginName (id);
        }
    }

    stop = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (CrashTracer::getNumScopes(), 0);

    for (auto& line : log.getLines())
    {
        if (line.startsWith ("  ** Plugin crashed: "))
        {
            EXPECT_TRUE (line.substring (21) == "Compressor" || juce::String::fromUTF8 (pluginNames[1]).startsWith (line.substring (21))) << line;
        }
    }
}
