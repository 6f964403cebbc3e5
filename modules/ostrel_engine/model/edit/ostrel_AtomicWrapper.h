#pragma once

#include <atomic>
#include <juce_core/juce_core.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    /** Stores every value as it is. */
    template <typename Type>
    struct DummyConstrainer
    {
        static Type constrain (const Type& v) noexcept { return v; }
    };

    /** Raises a beat length below minNumBeats to minNumBeats; a value that is not a number passes. */
    template <int minNumBeats>
    struct MinBeatConstrainer
    {
        static core::BeatDuration constrain (const core::BeatDuration& v) noexcept
        {
            constexpr auto minimum = core::BeatDuration::fromBeats (minNumBeats);
            return v < minimum ? minimum : v;
        }
    };

    //==============================================================================
    /** A value held in an atomic, so that any thread may read it while the message thread
        changes it: the value type of the cached values that other threads read.

        Every value made from a plain value passes through the constrainer; the default
        value (the type's zero) and copies do not.
    */
    template <typename Type,
              typename Constrainer = DummyConstrainer<Type>,
              std::memory_order readOrder = std::memory_order_seq_cst,
              std::memory_order writeOrder = readOrder>
    class AtomicWrapper
    {
    public:
        static_assert (std::atomic<Type>::is_always_lock_free, "readers may be real-time threads");
        static_assert (readOrder != std::memory_order_release && readOrder != std::memory_order_acq_rel);
        static_assert (writeOrder == std::memory_order_relaxed || writeOrder == std::memory_order_release || writeOrder == std::memory_order_seq_cst);

        AtomicWrapper() = default;

        AtomicWrapper (const Type& newValue) noexcept
            : value (Constrainer::constrain (newValue))
        {
        }

        AtomicWrapper (const AtomicWrapper& other) noexcept
            : value (other.get())
        {
        }

        AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
        {
            value.store (other.get(), writeOrder);
            return *this;
        }

        AtomicWrapper& operator= (const Type& newValue) noexcept
        {
            value.store (Constrainer::constrain (newValue), writeOrder);
            return *this;
        }

        Type get() const noexcept { return value.load (readOrder); }
        operator Type() const noexcept { return get(); }

        /** Exact comparison of the loaded values (floats are not compared approximately). */
        bool operator== (const AtomicWrapper& other) const noexcept { return get() == other.get(); }
        bool operator== (const Type& other) const noexcept { return get() == other; }

    private:
        std::atomic<Type> value { Type() };
    };
} // namespace ostrel::engine

//==============================================================================
namespace juce
{
    /** Reading a property constructs the wrapper from the value, so the constrainer applies. */
    template <typename Type, typename Constrainer, std::memory_order readOrder, std::memory_order writeOrder>
    struct VariantConverter<ostrel::engine::AtomicWrapper<Type, Constrainer, readOrder, writeOrder>>
    {
        using Wrapper = ostrel::engine::AtomicWrapper<Type, Constrainer, readOrder, writeOrder>;

        static Wrapper fromVar (const var& v) { return Wrapper (VariantConverter<Type>::fromVar (v)); }
        static var toVar (const Wrapper& w) { return VariantConverter<Type>::toVar (w.get()); }
    };

    /** Times are stored as numbers of seconds, beat values as numbers of beats. */
    template <>
    struct VariantConverter<ostrel::core::TimePosition>
    {
        static ostrel::core::TimePosition fromVar (const var& v) { return ostrel::core::TimePosition::fromSeconds (static_cast<double> (v)); }
        static var toVar (const ostrel::core::TimePosition& t) { return t.inSeconds(); }
    };

    template <>
    struct VariantConverter<ostrel::core::TimeDuration>
    {
        static ostrel::core::TimeDuration fromVar (const var& v) { return ostrel::core::TimeDuration::fromSeconds (static_cast<double> (v)); }
        static var toVar (const ostrel::core::TimeDuration& t) { return t.inSeconds(); }
    };

    template <>
    struct VariantConverter<ostrel::core::BeatPosition>
    {
        static ostrel::core::BeatPosition fromVar (const var& v) { return ostrel::core::BeatPosition::fromBeats (static_cast<double> (v)); }
        static var toVar (const ostrel::core::BeatPosition& b) { return b.inBeats(); }
    };

    template <>
    struct VariantConverter<ostrel::core::BeatDuration>
    {
        static ostrel::core::BeatDuration fromVar (const var& v) { return ostrel::core::BeatDuration::fromBeats (static_cast<double> (v)); }
        static var toVar (const ostrel::core::BeatDuration& b) { return b.inBeats(); }
    };
} // namespace juce
