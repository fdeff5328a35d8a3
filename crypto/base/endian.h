/*
 * Reads and writes 4- and 8-byte words in a fixed byte order, whatever the machine's own. Loads
 * copy the bytes and then reorder; stores reorder and then copy. The bytes 01 02 03 04 load as
 * 0x01020304 with `load_be` and as 0x04030201 with `load_le`.
 */
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace vexlo {

template <class T>
concept EndianWord = std::unsigned_integral<T> &&(sizeof(T) == 4 || sizeof(T) == 8);

/// Converts between the machine's byte order and `Order`, in either direction.
template <std::endian Order, EndianWord T>
[[nodiscard]] constexpr T reorder(T word) {
    // Chosen at compile time, so a matching order costs nothing.
    if constexpr (Order == std::endian::native) {
        return word;
    } else if constexpr (sizeof(T) == 4) {
        return __builtin_bswap32(word);
    } else {
        return __builtin_bswap64(word);
    }
}

template <EndianWord T>
[[nodiscard]] inline T load_le(const std::uint8_t* bytes) {
    T word;
    // `memcpy` lets `bytes` have any alignment, where a pointer cast would not.
    std::memcpy(&word, bytes, sizeof word);
    return reorder<std::endian::little>(word);
}

template <EndianWord T>
[[nodiscard]] inline T load_be(const std::uint8_t* bytes) {
    T word;
    std::memcpy(&word, bytes, sizeof word);
    return reorder<std::endian::big>(word);
}

template <EndianWord T>
inline void store_le(T word, std::uint8_t* bytes) {
    word = reorder<std::endian::little>(word);
    std::memcpy(bytes, &word, sizeof word);
}

template <EndianWord T>
inline void store_be(T word, std::uint8_t* bytes) {
    word = reorder<std::endian::big>(word);
    std::memcpy(bytes, &word, sizeof word);
}

}  // namespace vexlo
