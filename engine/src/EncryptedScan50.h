// The second part of stage 1 for a RAR 5.0 archive whose headers are encrypted: with the
// password, every place in the source is tried as the start of an encrypted header, and
// every one that decrypts to a header with a valid CRC is taken like a plain one.
#pragma once

#include <cstdint>
#include <string>

namespace zeko {

class CCommunicator;
class CFileEx;
struct ScanResult;

// Runs on the source, number volume of its set, when the scan found an encryption header and
// a password is given. A password the archive's check value rejects is said so, and nothing
// is found.
void ScanEncryptedHeaders50(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan,
                            const std::u16string &password, ScanResult &result);

}  // namespace zeko
