// The objects one repair request works on: its options and the archive being repaired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zeko/engine.h"

namespace zeko {

class CCommunicator;

class COptions {
public:
    virtual ~COptions() = default;

    std::u16string m_strTempDir;
    bool m_bFastRecovery = false;
    bool m_bRecreateMainHead = true;
    bool m_bRepairVolume = false;
    bool m_bRepairSolid = false;
    bool m_bEncrypted = false;
    std::u16string m_strPassword;
};

class CFileType {
public:
    virtual ~CFileType() = default;
};

class CRARFile5 : public CFileType {
public:
    static constexpr size_t kCopyBufferSize = 0x400000;

    // Allocates the copy buffer; raises std::bad_alloc when it cannot.
    explicit CRARFile5(CCommunicator *comm) : m_pComm(comm), m_CopyBuffer(kCopyBufferSize) {}

    CCommunicator *m_pComm;  // not owned
    COptions m_Options;
    std::vector<uint8_t> m_CopyBuffer;
};

// Takes over one options record and its language; a null record leaves the defaults and
// selects English.
void CopyOptions(const TOptionsStruct *options, COptions &target);

}  // namespace zeko
