#include "tests/rsa/ScriptedRandom.h"

#include "crypto/base/endian.h"
#include "crypto/base/random.h"

namespace vexlo {
namespace test {

static ScriptedRandom* current = nullptr;

ScriptedRandom::ScriptedRandom() {
    current = this;
}

ScriptedRandom::~ScriptedRandom() {
    current = nullptr;
}

bool ScriptedRandom::Read(std::uint32_t count, std::uint8_t* buffer) {
    if (reads_ == repeating_read_) engine_.seed();
    if (reads_++ == failing_read_) return false;
    for (; count > 0 && !script_.empty(); --count, script_.pop_front()) *buffer++ = script_.front();
    for (; count > 0; --count) *buffer++ = engine_();
    return true;
}

void ScriptedRandom::Restart() {
    engine_.seed();
    reads_ = 0;
}

}  // namespace test

crypto_status rand_read_dev_random(std::uint32_t count, std::uint8_t* buffer) {
    return test::current->Read(count, buffer) ? status::ok : status::random_failed;
}

crypto_status rand_read_dev_urandom(std::uint32_t count, std::uint8_t* buffer) {
    return rand_read_dev_random(count, buffer);
}

std::int32_t rand_read_int31() {
    std::uint8_t bytes[4];
    if (!test::current->Read(sizeof bytes, bytes)) return status::random_failed;
    return static_cast<std::int32_t>(load_be<std::uint32_t>(bytes) >> 1);
}

}  // namespace vexlo
