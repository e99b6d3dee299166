// The second part of stage 1 for a RAR 3.x/4.x archive whose main header says its other
// headers are encrypted: with the password, the salt of the first header block gives the
// key, every place in the source that carries the same salt is tried as a header block, and
// every one that decrypts to a file header with a valid CRC is taken like a plain one.
#pragma once

#include <cstdint>
#include <string>

namespace zeko {

class CCommunicator;
class CFileEx;
struct ScanResult;

// volume: where the source stands in its set.
void ScanEncryptedHeaders15(CFileEx &source, uint16_t volume, CCommunicator &comm, bool fastScan,
                            const std::u16string &password, ScanResult &result);

}  // namespace zeko
