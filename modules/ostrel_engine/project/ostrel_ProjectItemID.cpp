#include "ostrel_ProjectItemID.h"

#include <random>

namespace ostrel::engine
{
    ProjectItemID ProjectItemID::createNewID (int projectID)
    {
        thread_local std::mt19937 generator { std::random_device{}() };
        std::uniform_int_distribution<int> itemNumbers (0, 0x3ffffff - 1);
        return ProjectItemID (projectID, itemNumbers (generator));
    }

    ProjectItemID ProjectItemID::fromString (const juce::String& text)
    {
        std::uint64_t parts[2] = {};
        int part = 0;

        for (auto c : text)
        {
            if (c == '/' || c == '_')
            {
                if (++part > 1)
                    return {};

                continue;
            }

            const int digit = juce::CharacterFunctions::getHexDigitValue (c);

            if (digit < 0)
                return {};

            parts[part] = (parts[part] << 4) | std::uint64_t (digit);
        }

        return ProjectItemID (int (std::uint32_t (parts[0])), int (std::uint32_t (parts[1])));
    }

    juce::String ProjectItemID::toString() const
    {
        return juce::String::toHexString ((juce::int64) std::uint32_t (getProjectID())) + "/"
             + juce::String::toHexString ((juce::int64) std::uint32_t (getItemID()));
    }

    juce::String ProjectItemID::toStringSuitableForFilename() const
    {
        return toString().replaceCharacter ('/', '_');
    }
} // namespace ostrel::engine
