/*
 * Derives the AES-128 key and IV of a RAR 3.x/4.x encrypted header from the password and the salt,
 * and decrypts header blocks with them using OpenSSL. The password's UTF-16 units, low byte first,
 * followed by the salt, are fed to SHA-1 once per round together with a three-byte round counter.
 * Snapshots of the running hash give the IV, and the final digest gives the key.
 */
#include "HeaderKey15.h"

#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <vector>

namespace zeko::nsRARDefs5 {
namespace {

// 2^18 rounds; a byte of the IV is taken every 2^14 of them.
constexpr uint32_t kRounds = 0x40000;

// Frees the context on every way out, the throw below included.
struct DigestContext {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

std::array<uint8_t, 20> Finish(EVP_MD_CTX *context) {
    std::array<uint8_t, 20> digest{};
    unsigned length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    return digest;
}

}  // namespace

CHeaderKey15::CHeaderKey15(const std::u16string &password, const std::array<uint8_t, kHeaderSaltSize> &salt) {
    std::vector<uint8_t> material;
    for (const char16_t unit : password) {
        // Each UTF-16 unit becomes two bytes, low then high: u'A' gives 0x41, 0x00.
        material.push_back(static_cast<uint8_t>(unit & 0xFF));
        material.push_back(static_cast<uint8_t>(unit >> 8));
    }
    material.insert(material.end(), salt.begin(), salt.end());

    DigestContext sha, snapshot;
    if (!sha.context || !snapshot.context || EVP_DigestInit_ex(sha.context, EVP_sha1(), nullptr) != 1) throw std::bad_alloc();
    for (uint32_t round = 0; round < kRounds; ++round) {
        // The round number, low byte first: round 0x12345 gives 0x45, 0x23, 0x01.
        const uint8_t counter[3] = {static_cast<uint8_t>(round), static_cast<uint8_t>(round >> 8),
                                    static_cast<uint8_t>(round >> 16)};
        EVP_DigestUpdate(sha.context, material.data(), material.size());
        EVP_DigestUpdate(sha.context, counter, sizeof counter);
        // Sixteen times along the way, the last byte of the digest so far gives a byte of
        // the IV.
        if (round % (kRounds / 16) == 0) {
            // The copy is finished, not the running hash itself, so later rounds keep adding to
            // the one hash.
            EVP_MD_CTX_copy_ex(snapshot.context, sha.context);
            // round / 16384 runs from 0 to 15, so each byte of the IV is set once.
            m_iv[round / (kRounds / 16)] = Finish(snapshot.context)[19];
        }
    }
    const std::array<uint8_t, 20> digest = Finish(sha.context);
    // The key is the digest's first four words, each written lowest byte first.
    for (size_t word = 0; word < 4; ++word) {
        // Byte order inside each word is reversed: digest bytes 00 11 22 33 become key bytes 33 22
        // 11 00.
        for (size_t byte = 0; byte < 4; ++byte) m_key[word * 4 + byte] = digest[word * 4 + 3 - byte];
    }
    // Overwrites the password bytes once the hashing no longer needs them.
    std::fill(material.begin(), material.end(), 0);
}

// The key is zeroed when the object goes away.
CHeaderKey15::~CHeaderKey15() { std::fill(m_key.begin(), m_key.end(), 0); }

void CHeaderKey15::Decrypt(const uint8_t *cipher, size_t blocks, uint8_t *out) const {
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    if (!context) throw std::bad_alloc();
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, m_key.data(), m_iv.data());
    // Without padding every byte comes out, padding included, so out must hold blocks * 16 bytes.
    EVP_CIPHER_CTX_set_padding(context, 0);
    int length = 0;
    EVP_DecryptUpdate(context, out, &length, cipher, static_cast<int>(blocks * kHeaderCipherBlock));
    EVP_CIPHER_CTX_free(context);
}

}  // namespace zeko::nsRARDefs5
