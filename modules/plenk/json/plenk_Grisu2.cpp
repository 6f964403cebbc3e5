#include "plenk_Grisu2.h"

#include <cstdint>
#include <cstring>

// Grisu2 (Florian Loitsch, "Printing floating-point numbers quickly and accurately
// with integers", 2010): the double's neighbourhood is scaled by a cached power of
// ten into a 64-bit fixed-point window, and digits are generated until they fall
// within it, then nudged towards the exact value.

namespace plenk::json::detail
{
    namespace
    {
        struct DiyFp
        {
            uint64_t f;
            int e;
        };

        DiyFp subtract (DiyFp a, DiyFp b) noexcept
        {
            return { a.f - b.f, a.e };
        }

        DiyFp multiply (DiyFp a, DiyFp b) noexcept
        {
            const auto product = static_cast<unsigned __int128> (a.f) * b.f;
            auto high = static_cast<uint64_t> (product >> 64);
            const auto low = static_cast<uint64_t> (product);
            high += low >> 63; // round
            return { high, a.e + b.e + 64 };
        }

        DiyFp normalise (DiyFp x) noexcept
        {
            const int shift = __builtin_clzll (x.f);
            return { x.f << shift, x.e - shift };
        }

        struct CachedPower
        {
            uint64_t f;
            int e;
            int k; // decimal exponent: 10^k is close to f x 2^e
        };

        // 10^k for k = -348, -340 ... 340, each rounded to a normalised 64-bit significand.
        constexpr CachedPower cachedPowers[] = {
            { 0xfa8fd5a0081c0288ull, -1220, -348 },
            { 0xbaaee17fa23ebf76ull, -1193, -340 },
            { 0x8b16fb203055ac76ull, -1166, -332 },
            { 0xcf42894a5dce35eaull, -1140, -324 },
            { 0x9a6bb0aa55653b2dull, -1113, -316 },
            { 0xe61acf033d1a45dfull, -1087, -308 },
            { 0xab70fe17c79ac6caull, -1060, -300 },
            { 0xff77b1fcbebcdc4full, -1034, -292 },
            { 0xbe5691ef416bd60cull, -1007, -284 },
            { 0x8dd01fad907ffc3cull, -980, -276 },
            { 0xd3515c2831559a83ull, -954, -268 },
            { 0x9d71ac8fada6c9b5ull, -927, -260 },
            { 0xea9c227723ee8bcbull, -901, -252 },
            { 0xaecc49914078536dull, -874, -244 },
            { 0x823c12795db6ce57ull, -847, -236 },
            { 0xc21094364dfb5637ull, -821, -228 },
            { 0x9096ea6f3848984full, -794, -220 },
            { 0xd77485cb25823ac7ull, -768, -212 },
            { 0xa086cfcd97bf97f4ull, -741, -204 },
            { 0xef340a98172aace5ull, -715, -196 },
            { 0xb23867fb2a35b28eull, -688, -188 },
            { 0x84c8d4dfd2c63f3bull, -661, -180 },
            { 0xc5dd44271ad3cdbaull, -635, -172 },
            { 0x936b9fcebb25c996ull, -608, -164 },
            { 0xdbac6c247d62a584ull, -582, -156 },
            { 0xa3ab66580d5fdaf6ull, -555, -148 },
            { 0xf3e2f893dec3f126ull, -529, -140 },
            { 0xb5b5ada8aaff80b8ull, -502, -132 },
            { 0x87625f056c7c4a8bull, -475, -124 },
            { 0xc9bcff6034c13053ull, -449, -116 },
            { 0x964e858c91ba2655ull, -422, -108 },
            { 0xdff9772470297ebdull, -396, -100 },
            { 0xa6dfbd9fb8e5b88full, -369, -92 },
            { 0xf8a95fcf88747d94ull, -343, -84 },
            { 0xb94470938fa89bcfull, -316, -76 },
            { 0x8a08f0f8bf0f156bull, -289, -68 },
            { 0xcdb02555653131b6ull, -263, -60 },
            { 0x993fe2c6d07b7facull, -236, -52 },
            { 0xe45c10c42a2b3b06ull, -210, -44 },
            { 0xaa242499697392d3ull, -183, -36 },
            { 0xfd87b5f28300ca0eull, -157, -28 },
            { 0xbce5086492111aebull, -130, -20 },
            { 0x8cbccc096f5088ccull, -103, -12 },
            { 0xd1b71758e219652cull, -77, -4 },
            { 0x9c40000000000000ull, -50, 4 },
            { 0xe8d4a51000000000ull, -24, 12 },
            { 0xad78ebc5ac620000ull, 3, 20 },
            { 0x813f3978f8940984ull, 30, 28 },
            { 0xc097ce7bc90715b3ull, 56, 36 },
            { 0x8f7e32ce7bea5c70ull, 83, 44 },
            { 0xd5d238a4abe98068ull, 109, 52 },
            { 0x9f4f2726179a2245ull, 136, 60 },
            { 0xed63a231d4c4fb27ull, 162, 68 },
            { 0xb0de65388cc8ada8ull, 189, 76 },
            { 0x83c7088e1aab65dbull, 216, 84 },
            { 0xc45d1df942711d9aull, 242, 92 },
            { 0x924d692ca61be758ull, 269, 100 },
            { 0xda01ee641a708deaull, 295, 108 },
            { 0xa26da3999aef774aull, 322, 116 },
            { 0xf209787bb47d6b85ull, 348, 124 },
            { 0xb454e4a179dd1877ull, 375, 132 },
            { 0x865b86925b9bc5c2ull, 402, 140 },
            { 0xc83553c5c8965d3dull, 428, 148 },
            { 0x952ab45cfa97a0b3ull, 455, 156 },
            { 0xde469fbd99a05fe3ull, 481, 164 },
            { 0xa59bc234db398c25ull, 508, 172 },
            { 0xf6c69a72a3989f5cull, 534, 180 },
            { 0xb7dcbf5354e9beceull, 561, 188 },
            { 0x88fcf317f22241e2ull, 588, 196 },
            { 0xcc20ce9bd35c78a5ull, 614, 204 },
            { 0x98165af37b2153dfull, 641, 212 },
            { 0xe2a0b5dc971f303aull, 667, 220 },
            { 0xa8d9d1535ce3b396ull, 694, 228 },
            { 0xfb9b7cd9a4a7443cull, 720, 236 },
            { 0xbb764c4ca7a44410ull, 747, 244 },
            { 0x8bab8eefb6409c1aull, 774, 252 },
            { 0xd01fef10a657842cull, 800, 260 },
            { 0x9b10a4e5e9913129ull, 827, 268 },
            { 0xe7109bfba19c0c9dull, 853, 276 },
            { 0xac2820d9623bf429ull, 880, 284 },
            { 0x80444b5e7aa7cf85ull, 907, 292 },
            { 0xbf21e44003acdd2dull, 933, 300 },
            { 0x8e679c2f5e44ff8full, 960, 308 },
            { 0xd433179d9c8cb841ull, 986, 316 },
            { 0x9e19db92b4e31ba9ull, 1013, 324 },
            { 0xeb96bf6ebadf77d9ull, 1039, 332 },
            { 0xaf87023b9bf0ee6bull, 1066, 340 },
        };

        constexpr uint32_t pow10_32[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };

        constexpr uint64_t pow10_64[] = {
            1ull,
            10ull,
            100ull,
            1000ull,
            10000ull,
            100000ull,
            1000000ull,
            10000000ull,
            100000000ull,
            1000000000ull,
            10000000000ull,
            100000000000ull,
            1000000000000ull,
            10000000000000ull,
            100000000000000ull,
            1000000000000000ull,
            10000000000000000ull,
            100000000000000000ull,
            1000000000000000000ull,
            10000000000000000000ull
        };

        constexpr int alpha = -59;
        constexpr int gamma = -32;

        const CachedPower& findCachedPower (int e) noexcept
        {
            // The first power whose exponent brings e + 64 into [alpha, gamma].
            const int minimum = alpha - e - 64;
            int low = 0, high = static_cast<int> (sizeof (cachedPowers) / sizeof (cachedPowers[0])) - 1;

            while (low < high)
            {
                const int mid = (low + high) / 2;

                if (cachedPowers[mid].e < minimum)
                    low = mid + 1;
                else
                    high = mid;
            }

            return cachedPowers[low];
        }

        int countDigits (uint32_t n) noexcept
        {
            int count = 1;

            while (count < 10 && n >= pow10_32[count])
                ++count;

            return count;
        }

        void roundWeed (char* buffer, int length, uint64_t delta, uint64_t rest, uint64_t tenKappa, uint64_t distance) noexcept
        {
            while (rest < distance && delta - rest >= tenKappa && (rest + tenKappa < distance || distance - rest > rest + tenKappa - distance))
            {
                buffer[length - 1]--;
                rest += tenKappa;
            }
        }

        void generateDigits (DiyFp w, DiyFp upper, uint64_t delta, char* buffer, int& length, int& K) noexcept
        {
            const DiyFp one { uint64_t (1) << -upper.e, upper.e };
            const auto distance = subtract (upper, w).f;
            auto p1 = static_cast<uint32_t> (upper.f >> -one.e);
            auto p2 = upper.f & (one.f - 1);
            int kappa = countDigits (p1);
            length = 0;

            while (kappa > 0)
            {
                const auto divisor = pow10_32[kappa - 1];
                const auto digit = p1 / divisor;
                p1 %= divisor;

                if (digit != 0 || length != 0)
                    buffer[length++] = static_cast<char> ('0' + digit);

                --kappa;
                const auto rest = (static_cast<uint64_t> (p1) << -one.e) + p2;

                if (rest <= delta)
                {
                    K += kappa;
                    roundWeed (buffer, length, delta, rest, static_cast<uint64_t> (pow10_32[kappa]) << -one.e, distance);
                    return;
                }
            }

            for (;;)
            {
                p2 *= 10;
                delta *= 10;
                const auto digit = static_cast<char> (p2 >> -one.e);

                if (digit != 0 || length != 0)
                    buffer[length++] = static_cast<char> ('0' + digit);

                p2 &= one.f - 1;
                --kappa;

                if (p2 < delta)
                {
                    K += kappa;
                    const int index = -kappa;
                    roundWeed (buffer, length, delta, p2, one.f, distance * (index < 20 ? pow10_64[index] : 0));
                    return;
                }
            }
        }
    } // namespace

    void grisu2 (double value, char* buffer, int& numDigits, int& K) noexcept
    {
        constexpr uint64_t hiddenBit = uint64_t (1) << 52;
        constexpr uint64_t fractionMask = hiddenBit - 1;

        uint64_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        const auto biasedExponent = static_cast<int> ((bits >> 52) & 0x7FF);
        const auto fraction = bits & fractionMask;

        const DiyFp v = biasedExponent != 0 ? DiyFp { fraction | hiddenBit, biasedExponent - 1075 }
                                            : DiyFp { fraction, -1074 };

        // The boundaries halfway to the neighbouring doubles; the lower one is closer
        // when the fraction is zero and the exponent above the smallest.
        const auto upper = normalise ({ (v.f << 1) + 1, v.e - 1 });
        auto lower = (fraction == 0 && biasedExponent > 1) ? DiyFp { (v.f << 2) - 1, v.e - 2 }
                                                           : DiyFp { (v.f << 1) - 1, v.e - 1 };
        lower.f <<= lower.e - upper.e;
        lower.e = upper.e;

        const auto& cached = findCachedPower (upper.e);
        const DiyFp c { cached.f, cached.e };
        K = -cached.k;

        const auto w = multiply (normalise (v), c);
        auto scaledUpper = multiply (upper, c);
        auto scaledLower = multiply (lower, c);
        ++scaledLower.f;
        --scaledUpper.f;

        generateDigits (w, scaledUpper, scaledUpper.f - scaledLower.f, buffer, numDigits, K);
    }
} // namespace plenk::json::detail
