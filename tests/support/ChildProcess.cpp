#include "zephlan_test_support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zephlan::test
{
    ChildProcess::~ChildProcess()
    {
        if (pid > 0 && ! exited)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        if (outputFd >= 0)
            ::close (outputFd);
    }

    bool ChildProcess::start (const juce::StringArray& args)
    {
        if (args.isEmpty() || pid > 0)
            return false;

        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return false;

        std::vector<std::string> storage;
        for (auto& a : args)
            storage.push_back (a.toStdString());

        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        pid = ::fork();

        if (pid == 0)
        {
            ::dup2 (fds[1], STDOUT_FILENO);
            ::dup2 (fds[1], STDERR_FILENO);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        ::close (fds[1]);

        if (pid < 0)
        {
            ::close (fds[0]);
            return false;
        }

        outputFd = fds[0];
        ::fcntl (outputFd, F_SETFL, O_NONBLOCK);
        return true;
    }

    void ChildProcess::readAvailable (int timeoutMs)
    {
        if (outputFd < 0)
            return;

        pollfd p { outputFd, POLLIN, 0 };

        if (::poll (&p, 1, timeoutMs) <= 0)
            return;

        char buffer[4096];

        for (;;)
        {
            const auto n = ::read (outputFd, buffer, sizeof (buffer));

            if (n <= 0)
                break;

            output += juce::String::fromUTF8 (buffer, (int) n);
        }
    }

    bool ChildProcess::waitForOutput (const juce::String& text, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (! output.contains (text))
        {
            const auto left = end - juce::Time::getMillisecondCounterHiRes();

            if (left <= 0 || ! isRunning())
            {
                readAvailable (0);
                return output.contains (text);
            }

            readAvailable (juce::jmin (50, (int) left));
        }

        return true;
    }

    bool ChildProcess::sendSignal (int signalNumber)
    {
        return pid > 0 && ! exited && ::kill (pid, signalNumber) == 0;
    }

    bool ChildProcess::isRunning()
    {
        if (pid <= 0 || exited)
            return false;

        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exited = true;
            exitStatus = status;
            return false;
        }

        return true;
    }

    int ChildProcess::waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (isRunning())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return -1;

            readAvailable (10);
        }

        readAvailable (0);
        return WIFEXITED (exitStatus) ? WEXITSTATUS (exitStatus) : -1;
    }
}
