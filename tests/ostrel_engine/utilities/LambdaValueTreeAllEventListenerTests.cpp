#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_LambdaValueTreeAllEventListener.h>

#include <memory>
#include <vector>

using namespace ostrel::engine;

TEST (LambdaValueTreeAllEventListenerTests, EveryKindOfEventCallsTheGeneralCallbackOnce)
{
    juce::ValueTree tree ("ROOT"), a ("A"), b ("B");
    tree.appendChild (a, nullptr);
    tree.appendChild (b, nullptr);

    LambdaValueTreeAllEventListener listener (tree);
    int calls = 0;
    listener.onValueTreeChanged = [&] { ++calls; };

    tree.setProperty ("x", 1, nullptr);
    EXPECT_EQ (calls, 1);
    a.setProperty ("y", 2, nullptr); // a change deeper down counts too
    EXPECT_EQ (calls, 2);
    tree.appendChild (juce::ValueTree ("C"), nullptr);
    EXPECT_EQ (calls, 3);
    tree.removeChild (0, nullptr);
    EXPECT_EQ (calls, 4);
    tree.moveChild (0, 1, nullptr);
    EXPECT_EQ (calls, 5);
}

TEST (LambdaValueTreeAllEventListenerTests, DetailedCallbacksComeBeforeTheGeneralOne)
{
    juce::ValueTree tree ("ROOT");
    LambdaValueTreeAllEventListener listener (tree);
    std::vector<juce::String> log;

    listener.onValueTreeChanged = [&] { log.push_back ("changed"); };
    listener.onPropertyChanged = [&] (juce::ValueTree& v, const juce::Identifier& id)
    { log.push_back ("property " + v.getType().toString() + "." + id.toString()); };
    listener.onChildAdded = [&] (juce::ValueTree& p, juce::ValueTree& c)
    { log.push_back ("added " + c.getType().toString() + " to " + p.getType().toString()); };
    listener.onChildRemoved = [&] (juce::ValueTree&, juce::ValueTree& c, int index)
    { log.push_back ("removed " + c.getType().toString() + " at " + juce::String (index)); };

    tree.setProperty ("x", 1, nullptr);
    tree.appendChild (juce::ValueTree ("A"), nullptr);
    tree.appendChild (juce::ValueTree ("B"), nullptr);
    tree.removeChild (1, nullptr);

    const std::vector<juce::String> expected { "property ROOT.x", "changed",
                                               "added A to ROOT", "changed",
                                               "added B to ROOT", "changed",
                                               "removed B at 1", "changed" };
    EXPECT_EQ (log, expected);
}

TEST (LambdaValueTreeAllEventListenerTests, WithoutCallbacksNothingHappensAndDestructionStopsWatching)
{
    juce::ValueTree tree ("ROOT");
    int calls = 0;

    {
        LambdaValueTreeAllEventListener silent (tree);
        tree.setProperty ("x", 1, nullptr);
        tree.appendChild (juce::ValueTree ("A"), nullptr);
    }

    {
        auto listener = std::make_unique<LambdaValueTreeAllEventListener> (tree);
        listener->onValueTreeChanged = [&] { ++calls; };
        listener.reset();
    }

    tree.setProperty ("x", 2, nullptr);
    EXPECT_EQ (calls, 0);
}
