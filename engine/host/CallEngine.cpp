/*
 * Lays the six call values out as one request block, XORs every byte of it with ZEKO_REQUEST_MASK
 * as RunRepair requires, and returns RunRepair's result.
 */
#include "CallEngine.h"

namespace zeko {

int32_t CallEngine(const ZekoChar *lpSrcFile, const TOptionsStruct *lpOptions, uintptr_t dwReserved,
                   const ZekoChar *lpDstFile, TEngineCallback lpCallback, void *lpUserData) {
    TRepairRequest request{lpSrcFile, lpOptions, dwReserved, lpDstFile, lpCallback, lpUserData};
    auto *bytes = reinterpret_cast<unsigned char *>(&request);
    for (size_t i = 0; i < sizeof request; ++i) bytes[i] ^= ZEKO_REQUEST_MASK;
    return RunRepair(&request);
}

}  // namespace zeko
