#pragma once

#include <cstddef>
#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** The process-wide stack of traced scopes.

        Important functions of every thread open a Scope as their first statement (usually
        through CRASH_TRACER), so that a crash report can say where each thread was. Scopes of
        all threads share one array, guarded by a spin lock that is held for one access at a
        time; pushing and popping allocate nothing once the storage is warm.
    */
    struct CrashTracer
    {
        /** One traced scope: lives in the stack frame of the traced function and is on the
            stack from its construction to its destruction. The texts must outlive the scope;
            file and function are normally static strings.
        */
        struct Scope
        {
            Scope (const char* file, const char* function, int line) noexcept;
            Scope (const char* file, const char* function, int line, const char* pluginName) noexcept;
            ~Scope() noexcept;

            const char* file;
            const char* function;
            const char* pluginName;
            int line;
            juce::Thread::ThreadID threadID;

            JUCE_DECLARE_NON_COPYABLE (Scope)
        };

        static void pushScope (Scope*) noexcept;

        /** Removes the first occurrence of the scope; a scope that is not on the stack changes nothing. */
        static void popScope (Scope*) noexcept;

        static int getNumScopes() noexcept;

        /** The number of slots the stack has allocated. */
        static int getNumAllocatedScopes() noexcept;

        /** Writes every thread's scopes to the log, one message per line. */
        static void dumpToLog();

        /** Writes the scopes of one thread to the stream, each line ended by "\n". */
        static void dumpThread (juce::OutputStream&, juce::Thread::ThreadID);

        /** "Crashed", "\r\n", then dumpThread of the thread. */
        static void writeCrashReport (juce::OutputStream&, juce::Thread::ThreadID);

        /** file name:function:line of the thread's most recent scope, or "UnknownLocation". */
        static juce::String getCrashLocation (juce::Thread::ThreadID);

        /** The plugin named by the thread's most recent scope that names one, or an empty string. */
        static juce::String getCrashedPluginName (juce::Thread::ThreadID);

        //==============================================================================
        /** The qualified name of a function ("ns::Class::method") cut out of the compiler's
            full signature at compile time, held in a static array. */
        template <std::size_t size>
        struct FunctionName
        {
            char text[size] {};
        };

        template <std::size_t size>
        static constexpr FunctionName<size> qualifiedFunctionName (const char (&signature)[size]) noexcept;
    };

    //==============================================================================
    template <std::size_t size>
    constexpr CrashTracer::FunctionName<size> CrashTracer::qualifiedFunctionName (const char (&signature)[size]) noexcept
    {
        constexpr auto length = size - 1;

        auto startsWith = [&] (std::size_t pos, const char* text)
        {
            for (std::size_t i = 0; text[i] != 0; ++i)
                if (pos + i >= length || signature[pos + i] != text[i])
                    return false;

            return true;
        };

        // Walks to the parameter list: the first "(" outside template arguments that does not
        // belong to an operator's name or to "(anonymous namespace)". The name starts after
        // the last space outside template arguments before it (the end of the return type).
        std::size_t start = 0, end = length;
        int depth = 0;

        for (std::size_t i = 0; i < length; ++i)
        {
            const auto c = signature[i];

            if (startsWith (i, "operator") && (i == 0 || signature[i - 1] == ':' || signature[i - 1] == ' '))
            {
                i += 8;

                if (startsWith (i, "()"))
                    ++i;
                else
                    while (i < length && signature[i] != '(' && signature[i] != ' ')
                        ++i;

                if (i < length && signature[i] == '(')
                    --i;

                continue;
            }

            if (startsWith (i, "(anonymous namespace)"))
            {
                i += 20;
                continue;
            }

            if (c == '<')
                ++depth;
            else if (c == '>' && depth > 0)
                --depth;
            else if (depth == 0 && c == ' ')
                start = i + 1;
            else if (depth == 0 && c == '(')
            {
                end = i;
                break;
            }
        }

        FunctionName<size> result {};

        for (std::size_t i = start; i < end; ++i)
            result.text[i - start] = signature[i];

        return result;
    }
} // namespace ostrel::engine

/** Opens a traced scope named after the enclosing function for the rest of the block. */
#define CRASH_TRACER                                                                                                                  \
    static constexpr auto ostrelCrashTracerFunctionName = ::ostrel::engine::CrashTracer::qualifiedFunctionName (__PRETTY_FUNCTION__); \
    const ::ostrel::engine::CrashTracer::Scope ostrelCrashTracerScope (__FILE__, ostrelCrashTracerFunctionName.text, __LINE__)

/** Opens a traced scope that also names the plugin on whose behalf the function runs.
    The name must stay valid for the rest of the block. */
#define CRASH_TRACER_PLUGIN(pluginName)                                                                                               \
    static constexpr auto ostrelCrashTracerFunctionName = ::ostrel::engine::CrashTracer::qualifiedFunctionName (__PRETTY_FUNCTION__); \
    const ::ostrel::engine::CrashTracer::Scope ostrelCrashTracerScope (__FILE__, ostrelCrashTracerFunctionName.text, __LINE__, pluginName)
