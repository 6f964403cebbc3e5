#include <gtest/gtest.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using ostrel::engine::ValueTreeObjectList;

namespace
{
    const juce::Identifier itemType ("ITEM"), otherType ("OTHER"), nameID ("name"), refuseID ("refuse");

    struct Item
    {
        explicit Item (const juce::ValueTree& v)
            : state (v)
        {
        }

        juce::ValueTree state;
        std::string name() const { return state[nameID].toString().toStdString(); }
    };

    juce::ValueTree makeChild (const juce::String& name, const juce::Identifier& type = itemType)
    {
        return juce::ValueTree (type, { { nameID, name } });
    }

    /** Accepts "ITEM" children, refuses those with "refuse" set, and logs every call. */
    template <typename LockType>
    class LoggingList : public ValueTreeObjectList<Item, LockType>
    {
    public:
        using Base = ValueTreeObjectList<Item, LockType>;

        explicit LoggingList (const juce::ValueTree& v)
            : Base (v)
        {
            Base::rebuildObjects();
        }

        ~LoggingList() override { Base::freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (itemType); }

        Item* createNewObject (const juce::ValueTree& v) override
        {
            log.push_back ("create " + v[nameID].toString().toStdString() + lockState());

            if (v[refuseID])
                return nullptr;

            return new Item (v);
        }

        void deleteObject (Item* o) override
        {
            log.push_back ("delete " + o->name() + lockState());
            delete o;
        }

        void newObjectAdded (Item* o) override { log.push_back ("added " + o->name() + lockState()); }

        void objectRemoved (Item* o) override
        {
            log.push_back ("removed " + o->name() + lockState());
            stillListedWhenRemoved = Base::objects.contains (o);
        }

        void objectOrderChanged() override { log.push_back ("reordered" + lockState()); }

        std::vector<std::string> names() const
        {
            std::vector<std::string> result;

            for (auto* o : Base::objects)
                result.push_back (o->name());

            return result;
        }

        /** With a real lock: whether another thread finds the array lock held right now. */
        std::string lockState()
        {
            if constexpr (std::is_same_v<LockType, juce::CriticalSection>)
            {
                bool heldElsewhere = false;
                std::thread probe ([&]
                                   {
                                       if (Base::arrayLock.tryEnter())
                                           Base::arrayLock.exit();
                                       else
                                           heldElsewhere = true; });
                probe.join();
                return heldElsewhere ? " [locked]" : "";
            }
            else
            {
                return "";
            }
        }

        std::vector<std::string> log;
        bool stillListedWhenRemoved = false;
    };

    using List = LoggingList<juce::DummyCriticalSection>;
    using Names = std::vector<std::string>;

    juce::ValueTree makeParent (std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree parent ("PARENT");

        for (auto& c : children)
            parent.appendChild (c, nullptr);

        return parent;
    }
} // namespace

TEST (ValueTreeObjectListTests, BuildsOneObjectPerAcceptedChildInOrderWithoutNotices)
{
    auto refused = makeChild ("r");
    refused.setProperty (refuseID, true, nullptr);
    auto parent = makeParent ({ makeChild ("a"), makeChild ("x", otherType), makeChild ("b"), refused, makeChild ("c") });

    List list (parent);

    EXPECT_EQ (list.names(), (Names { "a", "b", "c" }));
    EXPECT_EQ (list.log, (Names { "create a", "create b", "create r", "create c" }));
    EXPECT_EQ (list.indexOf (parent.getChild (2)), 1);
    EXPECT_EQ (list.indexOf (parent.getChild (1)), -1);
    EXPECT_EQ (list.indexOf (refused), -1);
}

TEST (ValueTreeObjectListTests, AddedChildrenLandInTreeOrderAndAreAnnouncedOnce)
{
    auto refused = makeChild ("r");
    refused.setProperty (refuseID, true, nullptr);
    auto parent = makeParent ({ makeChild ("b"), makeChild ("x", otherType), refused, makeChild ("d") });
    List list (parent);
    list.log.clear();

    parent.appendChild (makeChild ("e"), nullptr);
    parent.addChild (makeChild ("a"), 0, nullptr);
    parent.addChild (makeChild ("c"), 3, nullptr);  // after "x", before the refused child and "d"
    parent.addChild (makeChild ("c2"), 5, nullptr); // right after the refused child

    EXPECT_EQ (list.names(), (Names { "a", "b", "c", "c2", "d", "e" }));
    EXPECT_EQ (list.log, (Names { "create e", "added e", "create a", "added a", "create c", "added c", "create c2", "added c2" }));
}

TEST (ValueTreeObjectListTests, IgnoresUnsuitableAndRefusedChildrenAndOtherNodes)
{
    auto a = makeChild ("a");
    auto parent = makeParent ({ a });
    List list (parent);
    list.log.clear();

    parent.appendChild (makeChild ("x", otherType), nullptr);
    a.appendChild (makeChild ("grandchild"), nullptr);
    a.appendChild (makeChild ("grandchild2"), nullptr);
    a.moveChild (0, 1, nullptr);
    a.removeChild (0, nullptr);

    auto refused = makeChild ("r");
    refused.setProperty (refuseID, true, nullptr);
    parent.appendChild (refused, nullptr);
    parent.removeChild (refused, nullptr);
    parent.removeChild (1, nullptr); // "x"

    EXPECT_EQ (list.names(), (Names { "a" }));
    EXPECT_EQ (list.log, (Names { "create r" }));
}

TEST (ValueTreeObjectListTests, RemovedChildIsAnnouncedAfterLeavingTheArrayThenDeleted)
{
    juce::UndoManager undo;
    auto parent = makeParent ({ makeChild ("a"), makeChild ("b"), makeChild ("c") });
    List list (parent);
    list.log.clear();

    parent.removeChild (1, &undo);

    EXPECT_EQ (list.names(), (Names { "a", "c" }));
    EXPECT_EQ (list.log, (Names { "removed b", "delete b" }));
    EXPECT_FALSE (list.stillListedWhenRemoved);

    // An undo brings the child back between its neighbours, with a new object.
    list.log.clear();
    undo.undo();
    EXPECT_EQ (list.names(), (Names { "a", "b", "c" }));
    EXPECT_EQ (list.log, (Names { "create b", "added b" }));
}

TEST (ValueTreeObjectListTests, ReorderingTheParentsChildrenSortsAndAlwaysNotifies)
{
    auto parent = makeParent ({ makeChild ("a"), makeChild ("x", otherType), makeChild ("b"), makeChild ("c") });
    List list (parent);
    list.log.clear();

    parent.moveChild (0, 3, nullptr);
    EXPECT_EQ (list.names(), (Names { "b", "c", "a" }));

    parent.moveChild (0, 1, nullptr); // only the unsuitable child moves
    EXPECT_EQ (list.names(), (Names { "b", "c", "a" }));
    EXPECT_EQ (list.log, (Names { "reordered", "reordered" }));

    // A reorder below a child is not the parent's.
    list.log.clear();
    auto child = parent.getChild (1);
    child.appendChild (makeChild ("g1"), nullptr);
    child.appendChild (makeChild ("g2"), nullptr);
    child.moveChild (0, 1, nullptr);
    EXPECT_TRUE (list.log.empty());

    // With one object, or none, the notice still comes.
    auto single = makeParent ({ makeChild ("only"), makeChild ("y", otherType) });
    List singleList (single);
    singleList.log.clear();
    single.moveChild (0, 1, nullptr);
    EXPECT_EQ (singleList.log, (Names { "reordered" }));

    auto none = makeParent ({ makeChild ("y", otherType), makeChild ("z", otherType) });
    List emptyList (none);
    none.moveChild (0, 1, nullptr);
    EXPECT_EQ (emptyList.log, (Names { "reordered" }));
}

TEST (ValueTreeObjectListTests, ComparesByTreePositionWithStrangersFirst)
{
    auto parent = makeParent ({ makeChild ("a"), makeChild ("x", otherType), makeChild ("b") });
    List list (parent);
    Item stranger (makeChild ("s"));

    EXPECT_LT (list.compareElements (list.objects[0], list.objects[1]), 0);
    EXPECT_EQ (list.compareElements (list.objects[1], list.objects[0]), 2);
    EXPECT_EQ (list.compareElements (&stranger, list.objects[0]), -1);
    EXPECT_TRUE (list.isChildTree (parent.getChild (2)));
    EXPECT_FALSE (list.isChildTree (parent.getChild (1)));
    EXPECT_FALSE (list.isChildTree (stranger.state));
}

TEST (ValueTreeObjectListTests, FreeingDisposesLastToFirstSilentlyAndStopsListening)
{
    auto parent = makeParent ({ makeChild ("a"), makeChild ("b"), makeChild ("c") });
    List list (parent);
    list.log.clear();

    list.freeObjects();

    EXPECT_TRUE (list.objects.isEmpty());
    EXPECT_EQ (list.log, (Names { "delete c", "delete b", "delete a" }));

    list.log.clear();
    parent.appendChild (makeChild ("d"), nullptr);
    parent.removeChild (0, nullptr);
    parent.moveChild (0, 1, nullptr);
    EXPECT_TRUE (list.log.empty());
}

TEST (ValueTreeObjectListTests, TheArrayLockIsHeldOnlyWhileTheArrayChanges)
{
    auto parent = makeParent ({ makeChild ("a"), makeChild ("c") });
    LoggingList<juce::CriticalSection> list (parent);

    parent.addChild (makeChild ("b"), 1, nullptr);
    parent.moveChild (0, 2, nullptr);
    parent.removeChild (0, nullptr);
    list.freeObjects();

    EXPECT_EQ (list.log, (Names { "create a", "create c", "create b", "added b", "reordered", "removed b", "delete b", "delete a [locked]", "delete c [locked]" }));
}
