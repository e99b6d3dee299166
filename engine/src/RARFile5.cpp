#include "RARFile5.h"

#include "EngineTexts.h"
#include "Utf.h"

namespace zeko {
void CopyOptions(const TOptionsStruct *options, COptions &target) {
    if (!options) {
        g_wLangID = kLangEnglish;
        return;
    }
    // The record is packed: read each field by value, never through a reference.
    g_wLangID = options->wLangID;
    target.m_strTempDir = TextOrEmpty(options->lpTempDir);
    target.m_bFastRecovery = options->bFastRecovery != 0;
    target.m_bRecreateMainHead = options->bRecreateMainHead != 0;
    target.m_bRepairVolume = options->bRepairVolume != 0;
    target.m_bRepairSolid = options->bRepairSolid != 0;
    target.m_bEncrypted = options->bEncrypted != 0;
    target.m_strPassword = TextOrEmpty(options->lpPassword);
}

}  // namespace zeko
