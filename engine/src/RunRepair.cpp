// The library's one exported symbol.
#include <cstring>
#include <new>

#include "Communicator.h"
#include "EngineTexts.h"
#include "Utf.h"
#include "RARFile5.h"
#include "RepairArchive.h"
#include "zeko/engine.h"

extern "C" ZEKO_API int32_t RunRepair(const TRepairRequest *masked) {
    if (!masked) return 0;
    TRepairRequest request;
    auto *bytes = reinterpret_cast<unsigned char *>(&request);
    std::memcpy(bytes, masked, sizeof request);
    for (size_t i = 0; i < sizeof request; ++i) bytes[i] ^= ZEKO_REQUEST_MASK;

    zeko::g_wLangID = request.lpOptions ? request.lpOptions->wLangID : zeko::kLangEnglish;
    zeko::CCommunicator comm(request.lpCallback, request.lpUserData);
    try {
        zeko::CRARFile5 archive(&comm);
        return zeko::RepairArchive(request.lpOptions, archive, zeko::TextOrEmpty(request.lpSrcFile),
                                   zeko::TextOrEmpty(request.lpDstFile));
    } catch (const std::bad_alloc &) {
        return 0;  // no copy buffer: the driver never started, so there is nobody to report it
    }
}
