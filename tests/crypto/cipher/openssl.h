#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>

#include "crypto/base/Exception.h"
#include "crypto/base/types.h"

namespace vexlo::test {

/// One message through OpenSSL's AES, as a second opinion.
class OpenSslAes {
public:
    enum Direction { decrypt, encrypt };

    /// `mode` is "ECB", "CBC", "OFB", "CTR" or "GCM". Only the first two are padded.
    OpenSslAes(Direction direction, const std::string& mode, ByteView key, ByteView iv) {
        const std::string name = "AES-" + std::to_string(8 * key.size()) + "-" + mode;
        Check(EVP_CipherInit(context_.get(), EVP_get_cipherbyname(name.c_str()), nullptr, nullptr,
                             direction));
        if (mode == "GCM") Control(EVP_CTRL_GCM_SET_IVLEN, iv.size(), nullptr);
        Check(EVP_CipherInit(context_.get(), nullptr, key.data(), iv.data(), direction));
    }

    /// Gives the number of bytes written. With no `output`, `input` is additional data.
    int Update(ByteView input, std::uint8_t* output) {
        int count = 0;
        Check(EVP_CipherUpdate(context_.get(), output, &count, input.data(), input.size()));
        return count;
    }

    int Finish(std::uint8_t* output) {
        int count = 0;
        Check(EVP_CipherFinal(context_.get(), output, &count));
        return count;
    }

    Bytes Process(ByteView input) {
        Bytes output(input.size() + 16);
        const int count = Update(input, output.data());
        output.resize(count + Finish(output.data() + count));
        return output;
    }

    Bytes Tag() {
        Bytes tag(16);
        Control(EVP_CTRL_GCM_GET_TAG, tag.size(), tag.data());
        return tag;
    }

private:
    static void Check(int result) {
        if (result <= 0) throw Exception("OpenSSL refuses");
    }

    void Control(int command, int size, void* data) {
        Check(EVP_CIPHER_CTX_ctrl(context_.get(), command, size, data));
    }

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context_{EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free};
};

}  // namespace vexlo::test
