// The key of a RAR 5.0 archive whose headers are encrypted: derived once per repair from the
// password and the archive's salt, and used to decrypt headers wherever they may start.
// Every headers' block is a 16-byte IV followed by the header in AES-256-CBC, padded to
// whole blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zeko::nsRAR50 {

struct CHead50;

constexpr size_t kCipherBlock = 16;

enum class KeyResult { Ready, WrongPassword };

class CHeaderKey {
public:
    CHeaderKey();
    ~CHeaderKey();
    CHeaderKey(const CHeaderKey &) = delete;
    CHeaderKey &operator=(const CHeaderKey &) = delete;

    // Derives the key from the password (UTF-8) and the encryption header; tells a wrong
    // password where the header carries a check value.
    KeyResult Derive(const std::string &password, const CHead50 &encryptionHead);

    // The first plaintext block of a header whose IV starts at each of count consecutive
    // places of bytes; bytes holds count + 2 * kCipherBlock - 1 bytes, out count blocks.
    void DecryptFirstBlocks(const uint8_t *bytes, size_t count, uint8_t *out);
    // The whole plaintext of blocks cipher blocks behind the IV at iv.
    void Decrypt(const uint8_t *iv, size_t blocks, uint8_t *out);

private:
    std::array<uint8_t, 32> m_key{};
    struct Contexts;
    std::unique_ptr<Contexts> m_contexts;
};

// The bytes an encrypted header takes in the archive, for a plaintext header of size bytes.
inline uint64_t EncryptedHeadSize(uint64_t size) { return kCipherBlock + (size + kCipherBlock - 1) / kCipherBlock * kCipherBlock; }

}  // namespace zeko::nsRAR50
