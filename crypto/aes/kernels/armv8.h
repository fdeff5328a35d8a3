#pragma once

// Older versions of Clang offer the intrinsics only when the whole program may use them.
#if defined(__aarch64__) && defined(__AARCH64EL__)
#if defined(__ARM_FEATURE_AES)
#define VEXLO_ARMV8_AES_TARGET
#elif !defined(__clang__)
#define VEXLO_ARMV8_AES_TARGET [[gnu::target("+crypto")]]
#endif
#endif
