#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_AudioScratchBuffer.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
    #define OSTREL_TEST_HAS_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define OSTREL_TEST_HAS_ALLOCATION_HOOKS 1
    #endif
#endif

#if OSTREL_TEST_HAS_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
#endif

using namespace ostrel::engine;

namespace
{
    thread_local bool countingAllocations = false;
    std::atomic<int> allocationCount { 0 };

#if OSTREL_TEST_HAS_ALLOCATION_HOOKS
    void onMalloc (const volatile void*, size_t)
    {
        if (countingAllocations)
            ++allocationCount;
    }

    void onFree (const volatile void*) {}
#endif

    /** Counts the allocations made on this thread while it lives. */
    struct AllocationCounter
    {
        AllocationCounter()
        {
            allocationCount = 0;
            countingAllocations = true;
        }
        ~AllocationCounter() { countingAllocations = false; }
        int count() const { return allocationCount.load(); }
    };

    void fill (juce::AudioBuffer<float>& b, float value)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, b.getNumSamples());
    }

    using Entry = AudioScratchBuffer::Entry;
} // namespace

TEST (AudioScratchBuffer, FreshPoolHoldsEightFreeEntries)
{
    auto* pool = AudioScratchBuffer::BufferList::getInstance();
    ASSERT_NE (pool, nullptr);
    EXPECT_EQ (pool, AudioScratchBuffer::BufferList::getInstance());
    EXPECT_EQ (pool->size(), 8);

    // Taking all eight leaves the pool as it was; the ninth grows it by one, and it never shrinks.
    {
        std::vector<std::unique_ptr<AudioScratchBuffer>> taken;

        for (int i = 0; i < 8; ++i)
        {
            taken.push_back (std::make_unique<AudioScratchBuffer> (2, 41000));
            EXPECT_EQ (taken.back()->buffer.getNumChannels(), 2);
            EXPECT_EQ (taken.back()->buffer.getNumSamples(), 41000);
        }

        EXPECT_EQ (pool->size(), 8);

        AudioScratchBuffer ninth (2, 16);
        EXPECT_EQ (pool->size(), 9);

        for (auto& t : taken)
            EXPECT_NE (&t->allocation, &ninth.allocation);
    }

    EXPECT_EQ (pool->size(), 9);
}

TEST (AudioScratchBuffer, EntriesAreReusedWithTheirOldSamples)
{
    Entry* first = nullptr;

    {
        AudioScratchBuffer a (2, 512);
        AudioScratchBuffer b (2, 512);
        EXPECT_NE (&a.allocation, &b.allocation) << "nested buffers get different entries";
        EXPECT_FALSE (a.allocation.isFree);
        first = &a.allocation;
        fill (a.buffer, 0.25f);
    }

    AudioScratchBuffer again (2, 512);
    EXPECT_EQ (&again.allocation, first);
    EXPECT_FLOAT_EQ (again.buffer.getSample (1, 511), 0.25f) << "a scratch buffer is not cleared";
}

TEST (AudioScratchBuffer, CopyFormCopiesTheSource)
{
    juce::AudioBuffer<float> source (3, 100);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 100; ++i)
            source.setSample (ch, i, (float) (ch * 1000 + i));

    AudioScratchBuffer copy (source);
    ASSERT_EQ (copy.buffer.getNumChannels(), 3);
    ASSERT_EQ (copy.buffer.getNumSamples(), 100);
    EXPECT_FALSE (copy.buffer.hasBeenCleared());

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 100; i += 33)
            EXPECT_EQ (copy.buffer.getSample (ch, i), source.getSample (ch, i));

    for (auto [channels, samples] : { std::pair { 0, 100 }, { 2, 0 } })
    {
        juce::AudioBuffer<float> empty (channels, samples);
        AudioScratchBuffer emptyCopy (empty);
        EXPECT_EQ (emptyCopy.buffer.getNumChannels(), channels);
        EXPECT_EQ (emptyCopy.buffer.getNumSamples(), samples);
    }
}

TEST (AudioScratchBuffer, SteadyStateTakeAndReturnAllocateNothing)
{
#if OSTREL_TEST_HAS_ALLOCATION_HOOKS
    __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);

    // Warm up: grow one entry to 8 channels; later smaller requests reuse its block.
    Entry* grown = nullptr;

    {
        AudioScratchBuffer big (8, 41000);
        grown = &big.allocation;
    }

    auto processBlock = [] (int i)
    {
        AudioScratchBuffer a (2, 256 + (i % 7));
        AudioScratchBuffer b (8, 41000);
        AudioScratchBuffer c (1, 4096);
        a.buffer.setSample (0, 0, 1.0f);
    };

    processBlock (0);

    {
        AllocationCounter counter;

        for (int i = 0; i < 1000; ++i)
            processBlock (i);

        {
            AudioScratchBuffer reuse (2, 41000);
            EXPECT_EQ (&reuse.allocation, grown);
        }

        EXPECT_EQ (counter.count(), 0);
    }

    // The counter sees allocations at all.
    {
        AllocationCounter counter;
        auto* p = new int (3);
        delete p;
        EXPECT_GT (counter.count(), 0);
    }

    {
        AllocationCounter counter;
        AudioScratchBuffer bigger (16, 100000);
        EXPECT_GT (counter.count(), 0) << "a larger size than ever before reallocates";
    }

    __sanitizer_install_malloc_and_free_hooks (nullptr, nullptr);
#else
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks; build with ZEPHLAN_SANITIZE";
#endif
}
