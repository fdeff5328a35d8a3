#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

#include "crypto/base/types.h"

namespace vexlo {

/// Zeroes memory even where the optimiser can see that nothing reads it again.
inline void wipe(void* memory, std::size_t size) noexcept {
    if (size == 0) return;
    std::memset(memory, 0, size);
    asm volatile("" : : "r"(memory) : "memory");
}

/// A plain record or `std::array` that starts as zeros and ends as zeros.
template <class T>
requires std::is_trivially_copyable_v<T>
struct Wiped : T {
    Wiped() : T{} {}
    Wiped(const T& value) : T(value) {}
    Wiped(const Wiped&) = default;
    Wiped& operator=(const Wiped&) = default;
    ~Wiped() { wipe(static_cast<T*>(this), sizeof(T)); }
};

/// Wipes every block that it frees, so that a container leaves nothing behind when it grows.
template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count) noexcept {
        wipe(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }
    bool operator==(const WipingAllocator&) const = default;
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

/// A key text. Not a string, because a short string lives outside its allocator's reach.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(TextView text) : characters_(text.begin(), text.end()) {}

    [[nodiscard]] TextView view() const { return {characters_.data(), characters_.size()}; }

private:
    std::vector<char16_t, WipingAllocator<char16_t>> characters_;
};

}  // namespace vexlo
