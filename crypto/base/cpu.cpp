/*
 * Detects the processor's features once and answers queries against that set, narrowed by a
 * process-wide mask. `Restriction` swaps the mask on construction and puts the old one back on
 * destruction, so a query made in between sees the narrower set at once.
 */
#include "crypto/base/cpu.h"

#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace vexlo::cpu {
namespace {

Features detect() {
    Features found = none;
    [[maybe_unused]] const auto add = [&](Features feature, bool present) {
        if (present) found |= feature;
    };
#if defined(__x86_64__)
    // The builtin also checks that the system saves the wide registers, but not every compiler
    // lets it ask for SHA, ADX and VAES.
    __builtin_cpu_init();
    // Zeroed because the call leaves them untouched when the processor lacks leaf 7; the tests
    // below then find no feature.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx);
    const bool sse41 = __builtin_cpu_supports("sse4.1");
    add(aes, sse41 && __builtin_cpu_supports("aes"));
    add(clmul, sse41 && __builtin_cpu_supports("pclmul"));
    add(sha1 | sha256, sse41 && (ebx & bit_SHA));
    add(bmi2, __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"));
    add(adx, ebx & bit_ADX);
    add(avx2, __builtin_cpu_supports("avx2"));
    add(vaes, __builtin_cpu_supports("avx2") && (ecx & bit_VAES) && (ecx & bit_VPCLMULQDQ));
    add(avx512, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                    __builtin_cpu_supports("avx512bw"));
#elif defined(__aarch64__) && defined(__linux__)
    const unsigned long capabilities = getauxval(AT_HWCAP);
    add(aes, capabilities & HWCAP_AES);
    add(clmul, capabilities & HWCAP_PMULL);
    add(sha256, capabilities & HWCAP_SHA2);
#elif defined(__aarch64__) && defined(__APPLE__)
    add(aes | clmul | sha256, true);  // Every Apple processor has them.
#endif
    return found;
}

std::atomic<Features> permitted{all};

}  // namespace

bool has(Features wanted) {
    static const Features present = detect();
    // Relaxed order is enough, as the mask guards no other data. Asking for `none` gives true.
    return (present & permitted.load(std::memory_order_relaxed) & wanted) == wanted;
}

// Replaces the mask rather than intersecting it, so an inner restriction can allow more than the
// outer one. Nested ones must end in reverse order, since each restores the value it found.
Restriction::Restriction(Features allowed) : previous_(permitted.exchange(allowed)) {}

Restriction::~Restriction() {
    permitted = previous_;
}

}  // namespace vexlo::cpu
