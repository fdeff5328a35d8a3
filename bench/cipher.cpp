// A 256 MB file to a file with 256-bit keys, against a peer in a plain read, crypt, write loop.

// GCC 12 sees an impossible overlap where a header of Crypto++ joins strings (GCC bug 105329).
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cryptopp/modes.h>
#include <cryptopp/salsa.h>
#include <cryptopp/speck.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/race.h"
#include "crypto/base/cpu.h"
#include "tests/crypto/cipher/files.h"
#include "tests/crypto/cipher/openssl.h"
#include "tests/support/data.h"

namespace vexlo::bench {
namespace {

using test::OpenSslAes;
using test::Path;
using Direction = OpenSslAes::Direction;

constexpr TextView key_text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF";
constexpr std::array<std::uint8_t, 32> peer_key{1};
constexpr std::array<std::uint8_t, 16> peer_iv{2};

/// Gives the bytes to write: what it wrote to `output`, or the chunk itself.
using Crypt = std::function<ByteView(ByteView chunk, std::uint8_t* output)>;

void peer_loop(const Crypt& crypt) {
    const int source = ::open(large_file().c_str(), O_RDONLY);
    const int target = ::open(scratch_path("theirs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Bytes input(160'000);
    Bytes output(input.size() + 16);
    for (ssize_t count; (count = ::read(source, input.data(), input.size())) > 0;) {
        const ByteView result = crypt(ByteView(input).first(count), output.data());
        if (::write(target, result.data(), result.size()) < 0) {
            throw Exception("The peer cannot write");
        }
    }
    ::close(source);
    ::close(target);
}

/// The peer is spared the last block and the tag, so any noise serves it as ciphertext.
void openssl_loop(Direction direction, const std::string& mode) {
    OpenSslAes peer(direction, mode, peer_key, ByteView(peer_iv).first(mode == "GCM" ? 12 : 16));
    peer_loop([&](ByteView chunk, std::uint8_t* output) {
        return ByteView(output, peer.Update(chunk, output));
    });
}

template <class Cipher>
void cryptopp_loop(Direction direction) {
    typename Cipher::Encryption forward;
    typename Cipher::Decryption backward;
    CryptoPP::SymmetricCipher* peer = &forward;
    if (direction == OpenSslAes::decrypt) peer = &backward;

    peer->SetKeyWithIV(peer_key.data(), peer_key.size(), peer_iv.data());
    peer_loop([&](ByteView chunk, std::uint8_t* output) {
        peer->ProcessData(output, chunk.data(), chunk.size());
        return ByteView(output, chunk.size());
    });
}

/// What the slowest cipher could not beat: the file read and written as it is.
void copy_loop(Direction) {
    peer_loop([](ByteView chunk, std::uint8_t*) { return chunk; });
}

template <class Component>
void race_files(benchmark::State& state, Direction direction, Component& cipher,
                const std::string& peer_name, const std::function<void(Direction)>& peer) {
    cipher.SetKey(key_text);
    const Path sealed = scratch_path("sealed");
    const auto ours = [&] {
        if (direction == OpenSslAes::encrypt) {
            test::encrypt_file(cipher, large_file(), scratch_path("ours"));
        } else {
            test::decrypt_file(cipher, sealed, scratch_path("ours"));
        }
    };
    test::encrypt_file(cipher, large_file(), sealed);
    // The first use of fresh memory is slow, and would count against whoever goes first.
    ours();
    peer(direction);
    race(state, ours, peer_name, [&] { peer(direction); });
}

/// Our kernels may use every instruction but those in `left_out`.
cpu::Restriction leaving_out(cpu::Features left_out) {
    return cpu::Restriction(cpu::all & ~left_out);
}

void aes(benchmark::State& state, Direction direction, TAESType type, const char* mode,
         cpu::Features left_out) {
    const cpu::Restriction restriction = leaving_out(left_out);
    TAESEncryption cipher;
    cipher.SetKeyLength(TAESKeyLength::kl256);
    cipher.SetType(type);
    race_files(state, direction, cipher, "openssl",
               [&](Direction way) { openssl_loop(way, mode); });
}

void gcm(benchmark::State& state, Direction direction, cpu::Features left_out) {
    const cpu::Restriction restriction = leaving_out(left_out);
    TAESGCM cipher;
    cipher.SetKeyLength(TAESKeyLength::kl256);
    race_files(state, direction, cipher, "openssl",
               [](Direction way) { openssl_loop(way, "GCM"); });
}

void gcm_against_copy(benchmark::State& state, Direction direction, cpu::Features left_out) {
    const cpu::Restriction restriction = leaving_out(left_out);
    TAESGCM cipher;
    cipher.SetKeyLength(TAESKeyLength::kl256);
    race_files(state, direction, cipher, "copy", copy_loop);
}

void speck(benchmark::State& state, Direction direction) {
    TSPECKEncryption cipher;
    cipher.SetWordSizeBits(TSPECKWordSizeBits::wsb64);
    race_files(state, direction, cipher, "cryptopp",
               cryptopp_loop<CryptoPP::CBC_Mode<CryptoPP::SPECK128>>);
}

void salsa(benchmark::State& state, Direction direction) {
    TSalsaEncryption cipher;
    cipher.SetKeyLength(TSalsaKeyLength::skl256);
    race_files(state, direction, cipher, "cryptopp", cryptopp_loop<CryptoPP::Salsa20>);
}

[[maybe_unused]] const bool registered = [] {
    using enum TAESType;
    for (const Direction direction : {OpenSslAes::encrypt, OpenSslAes::decrypt}) {
        const auto add = [&](const std::string& name, auto body, auto... settings) {
            const std::string title =
                (direction == OpenSslAes::encrypt ? "encrypt_file/" : "decrypt_file/") + name;
            benchmark::RegisterBenchmark(title.c_str(), body, direction, settings...)
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
        };
        // Where the processor has wider kernels, the AES-NI ones run alone too, in rows of their
        // own: most processors have no others.
        for (const cpu::Features left_out : {cpu::none, cpu::vaes}) {
            if (left_out != cpu::none && !cpu::has(left_out)) continue;
            const std::string kernel = left_out == cpu::none ? "" : "/aes_ni";
            add("aes_cbc" + kernel, aes, atCBC, "CBC", left_out);
            add("aes_ofb" + kernel, aes, atOFB, "OFB", left_out);
            add("aes_ctr" + kernel, aes, atCTR, "CTR", left_out);
            add("aes_gcm" + kernel, gcm, left_out);
            add("aes_gcm_against_copy" + kernel, gcm_against_copy, left_out);
        }
        add("speck_cbc", speck);
        add("salsa20", salsa);
    }
    return true;
}();

}  // namespace
}  // namespace vexlo::bench
