// How a host calls the engine: the one place that builds and masks a repair request.
#pragma once

#include "zeko/engine.h"

namespace zeko {

// Lays the six values out as a request, masks it, calls RunRepair and returns its result.
int32_t CallEngine(const ZekoChar *lpSrcFile, const TOptionsStruct *lpOptions, uintptr_t dwReserved,
                   const ZekoChar *lpDstFile, TEngineCallback lpCallback, void *lpUserData);

}  // namespace zeko
