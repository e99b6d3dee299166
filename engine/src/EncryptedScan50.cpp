/*
 * Finds RAR 5.0 file headers in a source whose headers are encrypted. The key is derived from the
 * password and the archive's encryption record. A wrong password, as Derive reports it, ends the
 * scan with an error. EncryptedScan decrypts, in one batch, the block after each of up to kBatch
 * consecutive offsets, each taken as the start of an IV. Only offsets whose first plaintext block
 * passes FirstBlockPasses are read and parsed whole. File headers starting before the end of a
 * service header named "QO" are not taken.
 */
#include "EncryptedScan50.h"

#include <array>
#include <vector>

#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"
#include "HeaderKey50.h"
#include "RAR50Defs.h"
#include "Scanner.h"
#include "Utf.h"

namespace zeko {

using namespace nsRAR50;
using nsRARDefs5::HEAD_OK;

namespace {

// Places tried with one batch of first-block decryptions.
constexpr size_t kBatch = 4096;
// The IV and the first cipher block: the least an encrypted header takes.
constexpr size_t kLeastEncrypted = 2 * kCipherBlock;

// The tests a header's first 16 plaintext bytes allow: its size, a file or service type and
// known flags.
bool FirstBlockPasses(const uint8_t *plain, uint64_t &total) {
    uint64_t size = 0;
    // The header size is a vint of at most three bytes, read after four bytes that are not tested
    // here.
    const size_t length = ReadVint({plain + 4, 3}, size);
    if (length == 0 || size < 3 || 4 + length + size > kLargestHead) return false;
    // If plain[4] is 0x20, the length is 1 and the size is 32, so the total is 4 + 1 + 32 = 37.
    // The type is then at plain[5] and the flags at plain[6].
    total = 4 + length + size;
    const uint8_t type = plain[4 + length];
    return (type == kFileHead || type == kServiceHead) && plain[5 + length] <= kKnownHeadFlags;
}

class EncryptedScan {
public:
    EncryptedScan(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan, CHeaderKey &key, ScanResult &result)
        : m_source(source), m_volume(volume), m_comm(comm), m_fastScan(fastScan), m_key(key), m_result(result), m_first(kBatch * kCipherBlock) {}

    void Run() {
        const uint64_t length = m_source.GetLength();
        m_source.Seek(0, kSeekBegin);
        m_comm.SetProgress(0);
        while (!m_comm.QueryAbort()) {
            const uint64_t start = m_source.GetPosition();
            const std::span<const uint8_t> window = m_source.PeekWindow(kLeastEncrypted + kBatch);
            if (window.size() < kLeastEncrypted) break;
            // Counts the offsets whose IV and first block both lie in the window; a window of
            // exactly kLeastEncrypted bytes gives one offset.
            const size_t count = std::min(kBatch, window.size() - kLeastEncrypted + 1);
            m_key.DecryptFirstBlocks(window.data(), count, m_first.data());
            // Without a jump, the scan resumes at the first untried offset.
            uint64_t next = start + count;
            for (size_t i = 0; i < count; ++i) {
                uint64_t total = 0;
                if (!FirstBlockPasses(&m_first[i * kCipherBlock], total)) continue;
                const uint64_t end = TryHeader(start + i, total);
                if (m_fastScan && end > start + i) {
                    next = end;
                    // The rest of the batch's decryptions are dropped; the scan resumes after the
                    // header's data.
                    break;
                }
            }
            m_source.Seek(static_cast<int64_t>(next), kSeekBegin);
            // A source of length 0 allows no percentage.
            if (length != 0) m_comm.SetProgress(ScanPercent(std::min(next, length), length));
        }
        m_comm.SetProgress(100);
    }

private:
    // Decrypts and reads the header whose IV is at place; returns where the fast scan goes
    // on, or place when nothing passed.
    uint64_t TryHeader(uint64_t place, uint64_t total) {
        const uint64_t stored = EncryptedHeadSize(total);
        // The IV takes the first block of stored, so only the blocks after it are decrypted.
        const size_t blocks = static_cast<size_t>((stored - kCipherBlock) / kCipherBlock);
        m_cipher.resize(static_cast<size_t>(stored));
        m_plain.resize(blocks * kCipherBlock);
        m_source.Seek(static_cast<int64_t>(place), kSeekBegin);
        if (m_source.Read(m_cipher.data(), m_cipher.size()) != m_cipher.size()) return place;
        m_key.Decrypt(m_cipher.data(), blocks, m_plain.data());
        CHead50 head;
        // Only the total bytes the size gave are parsed; the padding is ignored.
        if (ParseHead(std::span<const uint8_t>(m_plain).first(static_cast<size_t>(total)), head) != HEAD_OK) return place;
        const uint64_t end = place + stored + head.DataSize;
        if (head.Type == kServiceHead) {
            if (head.Name == u"QO") m_cacheEnd = std::max(m_cacheEnd, end);
            // Service headers are never added, but the fast scan still skips their data.
            return end;
        }
        // Returning place keeps the fast scan from jumping past a header that was not taken.
        if (place < m_cacheEnd) return place;
        m_result.decryptedHeaders[{m_volume, place}].assign(m_plain.begin(), m_plain.begin() + static_cast<std::ptrdiff_t>(total));
        AddFoundItem(m_comm, m_result, head.Name, head.DataSize, head.UnpSize,
                     {place, head.DataSize, static_cast<uint32_t>(stored), ArchiveFormat::Rar50, m_volume});
        return end;
    }

    CFileEx &m_source;
    const uint16_t m_volume;
    CCommunicator &m_comm;
    const bool m_fastScan;
    CHeaderKey &m_key;
    ScanResult &m_result;
    std::vector<uint8_t> m_first;
    std::vector<uint8_t> m_cipher, m_plain;
    uint64_t m_cacheEnd = 0;
};

}  // namespace

void ScanEncryptedHeaders50(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan,
                            const std::u16string &password, ScanResult &result) {
    CHeaderKey key;
    // Only WrongPassword stops the scan; any other result goes on to the scan.
    if (key.Derive(Utf16ToUtf8(password), *result.encryption50) == KeyResult::WrongPassword) {
        comm.SendText(MSG_ERROR, kTextWrongHeaderPassword);
        return;
    }
    EncryptedScan(source, volume, comm, fastScan, key, result).Run();
}

}  // namespace zeko
