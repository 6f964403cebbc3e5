#include "zephlan_test_support/TemporaryFolder.h"

namespace zephlan::test
{
    TemporaryFolder::TemporaryFolder()
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getNonexistentChildFile ("zephlan_test_" + juce::Uuid().toString(), {}, false);
        const auto result = folder.createDirectory();
        jassert (result.wasOk());
        juce::ignoreUnused (result);
    }

    TemporaryFolder::~TemporaryFolder()
    {
        folder.deleteRecursively();
    }
}
