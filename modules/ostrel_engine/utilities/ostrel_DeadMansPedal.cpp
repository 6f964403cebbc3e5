#include "ostrel_DeadMansPedal.h"
#include "ostrel_PropertyStorage.h"

namespace ostrel::engine
{
    DeadMansPedal::DeadMansPedal (const juce::File& f, const juce::String& message)
        : file (f)
    {
        file.replaceWithText (message, false, false, "\r\n");
    }

    DeadMansPedal::~DeadMansPedal()
    {
        file.deleteFile();
    }

    juce::File getDeadMansPedalFile (PropertyStorage& storage)
    {
        return storage.getAppPrefsFolder().getChildFile ("deadMansPedal");
    }

    juce::String getDeadMansPedalMessage (PropertyStorage& storage)
    {
        const auto file = getDeadMansPedalFile (storage);
        const auto message = file.loadFileAsString();

        if (message.isNotEmpty())
        {
            file.deleteFile();
            juce::Logger::writeToLog (message);
        }

        return message;
    }
} // namespace ostrel::engine
