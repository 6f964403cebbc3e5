#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    /** An object that defers work until its edit has loaded; optionally drops its callback inside the call. */
    struct Owner
    {
        Owner (Edit& e, bool dropCallbackWhenCalled)
            : dropWhenCalled (dropCallbackWhenCalled)
        {
            callback = std::make_unique<Edit::LoadFinishedCallback<Owner>> (*this, e);
        }

        void editFinishedLoading()
        {
            ++calls;
            loadingWhenCalled = callback->edit.isLoading();

            if (dropWhenCalled)
                callback.reset();
        }

        bool dropWhenCalled;
        int calls = 0;
        bool loadingWhenCalled = true;
        std::unique_ptr<Edit::LoadFinishedCallback<Owner>> callback;
    };

    class LoadFinishedCallbackTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            edit = std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };
} // namespace

TEST_F (LoadFinishedCallbackTests, AnEditIsLoadedOnceConstructed)
{
    EXPECT_FALSE (edit->isLoading());
    EXPECT_TRUE (edit->fullyConstructed);
}

TEST_F (LoadFinishedCallbackTests, AnOwnerMadeWhileLoadingIsCalledOnceAfterTheLoad)
{
    edit->isLoadInProgress = true;
    Owner owner (*edit, false);
    EXPECT_TRUE (owner.callback->isTimerRunning());
    EXPECT_EQ (owner.callback->getTimerInterval(), 10);

    runMessageLoopFor (60);
    EXPECT_EQ (owner.calls, 0);

    edit->isLoadInProgress = false;
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return owner.calls > 0; }));
    EXPECT_FALSE (owner.loadingWhenCalled);
    EXPECT_FALSE (owner.callback->isTimerRunning());

    runMessageLoopFor (60);
    EXPECT_EQ (owner.calls, 1);
}

TEST_F (LoadFinishedCallbackTests, AnOwnerMadeAfterTheLoadIsCalledAtTheFirstTickNotDuringConstruction)
{
    Owner owner (*edit, false);
    EXPECT_EQ (owner.calls, 0);

    // Ticks while the edit loads change nothing; the first tick after it calls the owner.
    edit->isLoadInProgress = true;
    owner.callback->timerCallback();
    EXPECT_EQ (owner.calls, 0);
    EXPECT_TRUE (owner.callback->isTimerRunning());

    edit->isLoadInProgress = false;
    owner.callback->timerCallback();
    EXPECT_EQ (owner.calls, 1);
    EXPECT_FALSE (owner.callback->isTimerRunning());

    Owner later (*edit, false);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return later.calls > 0; }));
    runMessageLoopFor (60);
    EXPECT_EQ (later.calls, 1);
}

TEST_F (LoadFinishedCallbackTests, DestroyingTheCallbackBeforeTheLoadEndsCancelsTheCall)
{
    edit->isLoadInProgress = true;
    Owner owner (*edit, false);
    runMessageLoopFor (30);
    owner.callback.reset();

    edit->isLoadInProgress = false;
    runMessageLoopFor (60);
    EXPECT_EQ (owner.calls, 0);
}

TEST_F (LoadFinishedCallbackTests, AnOwnerMayDestroyTheCallbackInsideTheCall)
{
    Owner direct (*edit, true);
    direct.callback->timerCallback();
    EXPECT_EQ (direct.calls, 1);
    EXPECT_EQ (direct.callback, nullptr);

    Owner timed (*edit, true);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return timed.calls > 0; }));
    runMessageLoopFor (40);
    EXPECT_EQ (timed.calls, 1);
    EXPECT_EQ (timed.callback, nullptr);
}
