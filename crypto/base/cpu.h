#pragma once

/// The one place that asks the processor which kernels it can run.
namespace vexlo::cpu {

/// A set of the flags below. A flag that the architecture does not know is never reported.
using Features = unsigned;

inline constexpr Features none = 0;
inline constexpr Features aes = 1U << 0;     ///< AES-NI with SSE4.1, or the ARMv8 AES rounds.
inline constexpr Features clmul = 1U << 1;   ///< PCLMULQDQ with SSE4.1, or PMULL.
inline constexpr Features sha256 = 1U << 2;  ///< SHA-NI with SSE4.1, or the ARMv8 SHA-256 rounds.
inline constexpr Features bmi2 = 1U << 3;    ///< BMI1 and BMI2.
inline constexpr Features adx = 1U << 4;
inline constexpr Features avx2 = 1U << 5;
inline constexpr Features avx512 = 1U << 6;  ///< F, VL and BW.
inline constexpr Features vaes = 1U << 7;    ///< VAES and VPCLMULQDQ, with AVX2.
inline constexpr Features sha1 = 1U << 8;    ///< SHA-NI with SSE4.1.

inline constexpr Features all = ~none;

/// Whether all of `wanted` may be used. Cheap enough to ask once for each buffer.
[[nodiscard]] bool has(Features wanted);

/// While it lives, the whole process uses no feature outside `allowed`: `all & ~vaes` leaves out
/// the kernels that need VAES. For tests, which run the same vectors through every kernel, and for
/// benchmarks, which time the narrower kernels on a processor that has wider ones.
class Restriction {
public:
    explicit Restriction(Features allowed);
    Restriction(const Restriction&) = delete;
    Restriction& operator=(const Restriction&) = delete;
    ~Restriction();

private:
    Features previous_;
};

}  // namespace vexlo::cpu
