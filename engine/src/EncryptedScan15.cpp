/*
 * Finds RAR 3.x/4.x file headers in a source whose headers are encrypted. ScanEncryptedHeaders15
 * reads the salt after the main header and builds the key from it and the password. EncryptedScan
 * stops only where that same salt appears. It decrypts the first block there and, if that block
 * names a file header large enough, decrypts and parses the whole header. Each header that parses
 * is kept decrypted in decryptedHeaders and added as a found item. With fastScan, the search jumps
 * past the header's data.
 */
#include "EncryptedScan15.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"
#include "HeaderKey15.h"
#include "LittleEndian.h"
#include "Scanner.h"

namespace zeko {

using namespace nsRARDefs5;

namespace {

constexpr size_t kBlock = kHeaderCipherBlock;

class EncryptedScan {
public:
    EncryptedScan(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan, const CHeaderKey15 &key,
                  const std::array<uint8_t, kHeaderSaltSize> &salt, ScanResult &result)
        : m_source(source), m_volume(volume), m_comm(comm), m_fastScan(fastScan), m_key(key), m_salt(salt), m_result(result) {}

    // Returns how many items it found.
    size_t Run(uint64_t from) {
        const uint64_t length = m_source.GetLength();
        const size_t before = m_result.headers.size();
        m_source.Seek(static_cast<int64_t>(from), kSeekBegin);
        while (!m_comm.QueryAbort()) {
            const uint64_t start = m_source.GetPosition();
            // Asks for a salt plus one block, so a match can be followed by a full block to
            // decrypt.
            const std::span<const uint8_t> window = m_source.PeekWindow(kHeaderSaltSize + kBlock);
            if (window.size() < kHeaderSaltSize + kBlock) break;
            // Only a place that carries the archive's header salt can start a header block.
            const auto found = std::search(window.begin(), window.end() - kBlock, m_salt.begin(), m_salt.end());
            const uint64_t place = start + static_cast<uint64_t>(found - window.begin());
            // By default the scan moves one byte on, so overlapping candidates are still tried.
            uint64_t next = place + 1;
            if (found != window.end() - kBlock) {
                const uint64_t end = TryHeader(place);
                // Only the fast scan jumps past a header's data; otherwise every later offset is
                // tried too. The end > place test filters out the failure return.
                if (m_fastScan && end > place) next = end;
            }
            m_source.Seek(static_cast<int64_t>(next), kSeekBegin);
            // A source of length 0 allows no percentage.
            if (length != 0) m_comm.SetProgress(ScanPercent(std::min(next, length), length));
        }
        m_comm.SetProgress(100);
        // Items are counted by how much the header list grew during this run.
        return m_result.headers.size() - before;
    }

private:
    // Returns where the fast scan goes on, or place when no file header was there.
    uint64_t TryHeader(uint64_t place) {
        uint8_t first[kBlock];
        m_source.Seek(static_cast<int64_t>(place + kHeaderSaltSize), kSeekBegin);
        // m_cipher holds at least one block from construction, even after earlier resizes.
        if (m_source.Read(m_cipher.data(), kBlock) != kBlock) return place;
        m_key.Decrypt(m_cipher.data(), 1, first);
        // The type is byte 2 and the size is bytes 5 and 6 of the decrypted block. A size below
        // the fixed part is rejected before any further read.
        const uint16_t size = Le16(first + 5);
        if (first[2] != kFileHeadType || size < kFileHeadFixedSize) return place;
        // The size is rounded up to whole blocks: a size one byte over two blocks takes three.
        const size_t blocks = (size + kBlock - 1) / kBlock;
        m_cipher.resize(blocks * kBlock);
        m_plain.resize(blocks * kBlock);
        // Reads again from the first block, so the whole header is decrypted from its start in one
        // call.
        m_source.Seek(static_cast<int64_t>(place + kHeaderSaltSize), kSeekBegin);
        if (m_source.Read(m_cipher.data(), m_cipher.size()) != m_cipher.size()) return place;
        m_key.Decrypt(m_cipher.data(), blocks, m_plain.data());
        CFileHead head;
        // Only the header's own size bytes are parsed; the padding after them is ignored.
        if (ParseFileHead(std::span<const uint8_t>(m_plain).first(size), head) != HEAD_OK) return place;
        const uint64_t stored = EncryptedHeadSize15(size);
        // Kept under its volume and place, holding exactly size plaintext bytes.
        m_result.decryptedHeaders[{m_volume, place}].assign(m_plain.begin(), m_plain.begin() + size);
        AddFoundItem(m_comm, m_result, head.DisplayName(), head.FullPackSize, head.FullUnpSize,
                     {place, head.FullPackSize, static_cast<uint32_t>(stored), ArchiveFormat::Rar15, m_volume});
        // The next header is expected after the stored header and its packed data.
        return place + stored + head.FullPackSize;
    }

    CFileEx &m_source;
    const uint16_t m_volume;
    CCommunicator &m_comm;
    const bool m_fastScan;
    const CHeaderKey15 &m_key;
    const std::array<uint8_t, kHeaderSaltSize> m_salt;
    ScanResult &m_result;
    std::vector<uint8_t> m_cipher = std::vector<uint8_t>(kBlock);
    std::vector<uint8_t> m_plain;
};

}  // namespace

void ScanEncryptedHeaders15(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan,
                            const std::u16string &password, ScanResult &result) {
    // The first header block follows the main header.
    const uint64_t first = result.mainHead->HeadPos + result.mainHead->HeadSize;
    std::array<uint8_t, kHeaderSaltSize> salt{};
    source.Seek(static_cast<int64_t>(first), kSeekBegin);
    // A source too short to hold the salt ends the scan without a message.
    if (source.Read(salt.data(), salt.size()) != salt.size()) return;
    const CHeaderKey15 key(password, salt);
    // No header that decrypts with a valid CRC: the password is not the archive's.
    if (EncryptedScan(source, volume, comm, fastScan, key, salt, result).Run(first) == 0) comm.SendText(MSG_ERROR, kTextWrongHeaderPassword);
}

}  // namespace zeko
