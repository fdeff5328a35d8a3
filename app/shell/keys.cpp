#include "app/shell/keys.h"

#include <array>

#include "crypto/base/Exception.h"
#include "crypto/base/random.h"
#include "crypto/base/wipe.h"

namespace vexlo {

QString generate_key(int length) {
    constexpr int letters = 26;
    // Bytes from here on are dropped: they would favour the first letters.
    constexpr int fair_limit = 256 / letters * letters;

    QString key;
    Wiped<std::array<std::uint8_t, 64>> noise;
    while (key.size() < length) {
        raise_on_failure(rand_read_dev_random(noise.size(), noise.data()));
        for (const std::uint8_t byte : noise) {
            if (byte < fair_limit && key.size() < length) key += QChar(u'A' + byte % letters);
        }
    }
    return key;
}

}  // namespace vexlo
