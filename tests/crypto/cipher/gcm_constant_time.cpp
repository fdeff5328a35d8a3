// Runs under Valgrind, which reports every branch and address that depends on memory marked as
// undefined: here the AES key, and so GCM's hash key and all that is hashed under it. A branch on
// the tag is the control: it shows that a leak would be seen.

#include <array>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <valgrind/memcheck.h>

#include "crypto/aes/Gcm.h"
#include "crypto/aes/aes.h"
#include "crypto/base/cpu.h"

namespace vexlo {
namespace {

cpu::Features allowed = cpu::none;

/// Whether sealing `size` bytes under a secret key and an IV of `iv_size` bytes branches on, or
/// looks up memory by, anything secret. `leak` adds a branch on the tag.
bool leaks(std::size_t iv_size, std::size_t size, bool leak = false) {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 29 + 7);
    VALGRIND_MAKE_MEM_UNDEFINED(key.data(), key.size());
    const std::vector<std::uint8_t> iv(iv_size, 0x5a);
    std::vector<std::uint8_t> data(size, 0x33);

    const auto reports_before = VALGRIND_COUNT_ERRORS;
    Gcm gcm(make_aes(key), iv, {});
    if (gcm.Encrypt(data) != status::ok) std::abort();
    const auto tag = gcm.Tag();
    if (leak && tag[0] == 0) std::cerr << "";
    return VALGRIND_COUNT_ERRORS != reports_before;
}

bool expect(bool holds, const char* claim) {
    std::cerr << (holds ? "ok: " : "FAILED: ") << claim << '\n';
    return holds;
}

bool check_kernels() {
    // Enough blocks that a count hashed from the IV crosses a multiple of 256 in some group.
    constexpr std::size_t size = 300 * 16 + 5;
    return expect(!leaks(12, size), "an IV of 12 bytes hides the key") &&
           expect(!leaks(16, size), "an IV of 16 bytes, whose count is hashed, hides the key");
}

}  // namespace

// Stands in for the library's, since Valgrind runs instructions that it denies having.
bool cpu::has(Features wanted) {
    return (wanted & ~allowed) == 0;
}

}  // namespace vexlo

int main() {
    using namespace vexlo;
    bool passed = check_kernels();
#if defined(__x86_64__)
    allowed = cpu::aes | cpu::clmul;  // AES-NI, and GCM's stitched kernel, without VAES.
    passed &= check_kernels();
#endif
    passed &= expect(leaks(12, 16, true), "a branch on the tag is reported, just above");
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
