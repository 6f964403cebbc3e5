#include "ostrel_CrashTracer.h"

#include <cstring>

namespace ostrel::engine
{
    namespace
    {
        /** A growable array of scope pointers with the growth and shrink rules of a
            juce::Array whose minimum allocation is 100 slots. Every access goes through one
            spin lock, held for that access only.
        */
        class ScopeStack
        {
        public:
            ScopeStack()
            {
                const juce::SpinLock::ScopedLockType sl (lock);
                ensureAllocatedSize (64);
            }

            /** Releases the storage at exit; scopes opened by anything that runs later are not recorded. */
            ~ScopeStack()
            {
                const juce::SpinLock::ScopedLockType sl (lock);
                released = true;
                numUsed = 0;
                setAllocatedSize (0);
            }

            void push (CrashTracer::Scope* scope) noexcept
            {
                const juce::SpinLock::ScopedLockType sl (lock);

                if (released)
                    return;

                ensureAllocatedSize (numUsed + 1);
                slots[numUsed++] = scope;
            }

            void pop (CrashTracer::Scope* scope) noexcept
            {
                const juce::SpinLock::ScopedLockType sl (lock);

                for (int i = 0; i < numUsed; ++i)
                {
                    if (slots[i] == scope)
                    {
                        std::memmove (slots + i, slots + i + 1, (size_t) (numUsed - i - 1) * sizeof (CrashTracer::Scope*));
                        --numUsed;

                        if (numAllocated > juce::jmax (minimumAllocatedSize, numUsed * 2))
                            shrinkToNoMoreThan (juce::jmax (numUsed, minimumAllocatedSize));

                        return;
                    }
                }
            }

            int size() const noexcept
            {
                const juce::SpinLock::ScopedLockType sl (lock);
                return numUsed;
            }

            int allocatedSize() const noexcept
            {
                const juce::SpinLock::ScopedLockType sl (lock);
                return numAllocated;
            }

            /** What one slot held at the moment it was read. The plugin name is copied, since
                the text may go away with its scope as soon as the lock is released. */
            struct Snapshot
            {
                const char* file = nullptr;
                const char* function = nullptr;
                int line = 0;
                juce::Thread::ThreadID threadID = nullptr;
                bool hasPluginName = false;
                char pluginName[128] {};
            };

            /** Reads one slot; false when it no longer exists because other threads popped. */
            bool read (int index, Snapshot& out) const noexcept
            {
                const juce::SpinLock::ScopedLockType sl (lock);

                if (index < 0 || index >= numUsed)
                    return false;

                const auto& scope = *slots[index];
                out.file = scope.file;
                out.function = scope.function;
                out.line = scope.line;
                out.threadID = scope.threadID;
                out.hasPluginName = scope.pluginName != nullptr;

                if (out.hasPluginName)
                    copyTruncated (scope.pluginName, out.pluginName, sizeof (out.pluginName));

                return true;
            }

        private:
            static constexpr int minimumAllocatedSize = 100;

            juce::HeapBlock<CrashTracer::Scope*> slots;
            int numUsed = 0, numAllocated = 0;
            bool released = false;
            juce::SpinLock lock;

            /** Copies UTF-8 text, cut at a character boundary when it does not fit. */
            static void copyTruncated (const char* source, char* dest, size_t destSize) noexcept
            {
                size_t n = 0;

                for (; n + 1 < destSize && source[n] != 0; ++n)
                    dest[n] = source[n];

                if (source[n] != 0)
                {
                    // Drop a multi-byte character whose tail did not fit.
                    size_t lead = n;

                    while (lead > 0 && (((unsigned char) dest[lead - 1]) & 0xc0) == 0x80)
                        --lead;

                    if (lead > 0)
                    {
                        const auto c = (unsigned char) dest[lead - 1];
                        size_t expected = 1;

                        if (c >= 0xf0)
                            expected = 4;
                        else if (c >= 0xe0)
                            expected = 3;
                        else if (c >= 0xc0)
                            expected = 2;

                        if (lead - 1 + expected > n)
                            n = lead - 1;
                    }
                }

                dest[n] = 0;
            }

            void ensureAllocatedSize (int minNumElements) noexcept
            {
                if (minNumElements > numAllocated)
                    setAllocatedSize ((minNumElements + minNumElements / 2 + 8) & ~7);
            }

            void shrinkToNoMoreThan (int maxNumElements) noexcept
            {
                if (maxNumElements < numAllocated)
                    setAllocatedSize (maxNumElements);
            }

            void setAllocatedSize (int numElements) noexcept
            {
                if (numElements > 0)
                    slots.realloc ((size_t) numElements);
                else
                    slots.free();

                numAllocated = numElements;
            }

            JUCE_DECLARE_NON_COPYABLE (ScopeStack)
        };

        ScopeStack& getStack() noexcept
        {
            static ScopeStack stack;
            return stack;
        }

        // Reserves the storage before the entry function runs; it is released at exit.
        [[maybe_unused]] const bool stackReserved = (getStack(), true);

        juce::String getFileName (const char* path)
        {
            const char* name = path;

            for (auto* p = path; *p != 0; ++p)
                if (*p == '\\' || *p == '/')
                    name = p + 1;

            return juce::String::fromUTF8 (name);
        }

        juce::String describe (const ScopeStack::Snapshot& s)
        {
            return getFileName (s.file) + ":" + juce::String (s.function) + ":" + juce::String (s.line);
        }

        /** The lines of one scope, numbered k within its thread's block. */
        juce::StringArray reportLines (const ScopeStack::Snapshot& s, int k)
        {
            juce::StringArray lines;

            if (s.hasPluginName)
                lines.add ("  ** Plugin crashed: " + juce::String::fromUTF8 (s.pluginName));

            lines.add ("  " + juce::String (k) + ": " + describe (s));
            return lines;
        }

        /** Calls the function on each scope still on the stack, most recent first. */
        template <typename Function>
        void forEachScopeFromTop (Function&& f)
        {
            auto& stack = getStack();

            for (int i = stack.size(); --i >= 0;)
            {
                ScopeStack::Snapshot snapshot;

                if (stack.read (i, snapshot) && ! f (snapshot))
                    return;
            }
        }
    } // namespace

    //==============================================================================
    CrashTracer::Scope::Scope (const char* f, const char* fn, int l) noexcept
        : Scope (f, fn, l, nullptr)
    {
    }

    CrashTracer::Scope::Scope (const char* f, const char* fn, int l, const char* plugin) noexcept
        : file (f)
        , function (fn)
        , pluginName (plugin)
        , line (l)
        , threadID (juce::Thread::getCurrentThreadId())
    {
        pushScope (this);
    }

    CrashTracer::Scope::~Scope() noexcept
    {
        popScope (this);
    }

    void CrashTracer::pushScope (Scope* s) noexcept { getStack().push (s); }
    void CrashTracer::popScope (Scope* s) noexcept { getStack().pop (s); }
    int CrashTracer::getNumScopes() noexcept { return getStack().size(); }
    int CrashTracer::getNumAllocatedScopes() noexcept { return getStack().allocatedSize(); }

    void CrashTracer::dumpToLog()
    {
        juce::Array<juce::Thread::ThreadID> threads;

        forEachScopeFromTop ([&] (const ScopeStack::Snapshot& s)
                             {
                                 threads.addIfNotAlreadyThere (s.threadID);
                                 return true; });

        for (int t = 0; t < threads.size(); ++t)
        {
            juce::Logger::writeToLog ("Thread " + juce::String (t) + ":");
            int k = 0;

            forEachScopeFromTop ([&] (const ScopeStack::Snapshot& s)
                                 {
                                     if (s.threadID == threads.getReference (t))
                                         for (auto& line : reportLines (s, k++))
                                             juce::Logger::writeToLog (line);

                                     return true; });
        }
    }

    void CrashTracer::dumpThread (juce::OutputStream& out, juce::Thread::ThreadID threadID)
    {
        bool headerWritten = false;
        int k = 0;

        forEachScopeFromTop ([&] (const ScopeStack::Snapshot& s)
                             {
                                 if (s.threadID != threadID)
                                     return true;

                                 if (! headerWritten)
                                 {
                                     out.writeText ("Thread 0:\n", false, false, nullptr);
                                     headerWritten = true;
                                 }

                                 for (auto& line : reportLines (s, k++))
                                     out.writeText (line + "\n", false, false, nullptr);

                                 return true; });
    }

    void CrashTracer::writeCrashReport (juce::OutputStream& out, juce::Thread::ThreadID threadID)
    {
        out.writeText ("Crashed", false, false, nullptr);
        out.writeText ("\r\n", false, false, nullptr);
        dumpThread (out, threadID);
    }

    juce::String CrashTracer::getCrashLocation (juce::Thread::ThreadID threadID)
    {
        juce::String location ("UnknownLocation");

        forEachScopeFromTop ([&] (const ScopeStack::Snapshot& s)
                             {
                                 if (s.threadID != threadID)
                                     return true;

                                 location = describe (s);
                                 return false; });

        return location;
    }

    juce::String CrashTracer::getCrashedPluginName (juce::Thread::ThreadID threadID)
    {
        juce::String name;

        forEachScopeFromTop ([&] (const ScopeStack::Snapshot& s)
                             {
                                 if (s.threadID != threadID || ! s.hasPluginName)
                                     return true;

                                 name = juce::String::fromUTF8 (s.pluginName);
                                 return false; });

        return name;
    }
} // namespace ostrel::engine
