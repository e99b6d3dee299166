// The second part of stage 1 for a RAR 5.0 archive whose headers are encrypted: with the
// password, every place in the source is tried as the start of an encrypted header, and
// every one that decrypts to a header with a valid CRC is taken like a plain one.
#pragma once

#include <string>

namespace zeko {

class CCommunicator;
class CFileEx;
struct ScanResult;

// Runs when the scan found an encryption header. Without a password, or with one the
// archive's check value rejects, it says so and finds nothing.
void ScanEncryptedHeaders50(CFileEx &source, CCommunicator &comm, bool fastScan, bool encrypted,
                            const std::u16string &password, ScanResult &result);

}  // namespace zeko
