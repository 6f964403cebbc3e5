#include "ostrel_FileUtilities.h"

namespace ostrel::engine
{
    namespace
    {
        bool isAsciiDigit (juce::juce_wchar c) noexcept
        {
            return c >= '0' && c <= '9';
        }
    } // namespace

    juce::File getFileNameWithNextNumber (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty() || file.isDirectory())
            return file;

        auto name = file.getFileNameWithoutExtension();
        const auto extension = file.getFileExtension();

        // Walk back over the trailing digits, and a "#" once a digit has been seen.
        int numCounted = 0;
        bool sawDigit = false;

        for (int i = name.length(); --i >= 0;)
        {
            const auto c = name[i];

            if (isAsciiDigit (c))
                sawDigit = true;
            else if (c != '#' || ! sawDigit)
                break;

            ++numCounted;
        }

        juce::int64 number = 0;

        if (sawDigit)
        {
            // The number is the run of digits at the very end (a "#" may split the
            // counted characters); absurdly long runs saturate instead of overflowing.
            int numTrailingDigits = 0;

            while (numTrailingDigits < name.length() && isAsciiDigit (name[name.length() - 1 - numTrailingDigits]))
                ++numTrailingDigits;

            const auto digitsStart = name.length() - numTrailingDigits;

            if (numTrailingDigits > 18)
                number = 999'999'999'999'999'999;
            else
                number = name.substring (digitsStart).getLargeIntValue();

            if (digitsStart > 0 && name[digitsStart - 1] == '-')
                number = -number;

            name = name.dropLastCharacters (numCounted).trimEnd();
        }

        for (;;)
        {
            ++number; // at most 10^18 plus the number of files present: no overflow

            auto candidate = file.getSiblingFile (name + " " + juce::String (number) + extension);

            if (candidate.getFullPathName().isEmpty() || ! candidate.exists())
                return candidate;
        }
    }
} // namespace ostrel::engine
