// The key of a RAR 3.x/4.x archive whose headers are encrypted. Every header block there is
// an eight-byte salt followed by the header in AES-128-CBC, padded to whole blocks; key and
// IV come from the password and the salt through 2^18 rounds of SHA-1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zeko::nsRARDefs5 {

constexpr size_t kHeaderSaltSize = 8;
constexpr size_t kHeaderCipherBlock = 16;

class CHeaderKey15 {
public:
    // password: as the user gave it; the format derives the key from its UTF-16 form.
    CHeaderKey15(const std::u16string &password, const std::array<uint8_t, kHeaderSaltSize> &salt);
    ~CHeaderKey15();
    CHeaderKey15(const CHeaderKey15 &) = delete;
    CHeaderKey15 &operator=(const CHeaderKey15 &) = delete;

    // blocks cipher blocks at cipher, decrypted into out.
    void Decrypt(const uint8_t *cipher, size_t blocks, uint8_t *out) const;

private:
    std::array<uint8_t, 16> m_key{};
    std::array<uint8_t, 16> m_iv{};
};

// The bytes a header of size bytes takes encrypted, its salt included.
inline uint64_t EncryptedHeadSize15(uint64_t size) {
    return kHeaderSaltSize + (size + kHeaderCipherBlock - 1) / kHeaderCipherBlock * kHeaderCipherBlock;
}

}  // namespace zeko::nsRARDefs5
