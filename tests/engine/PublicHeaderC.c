/* The public header must compile as C; its layout must agree with the C++ view of it. */
#include "zeko/engine.h"

#if UINTPTR_MAX == UINT64_MAX
_Static_assert(sizeof(TRepairRequest) == 48, "x86-64 request");
_Static_assert(sizeof(TOptionsStruct) == 38, "x86-64 options");
#endif

size_t ZekoCSizeOfRequest(void) { return sizeof(TRepairRequest); }
size_t ZekoCSizeOfOptions(void) { return sizeof(TOptionsStruct); }
size_t ZekoCOffsetOfPassword(void) { return offsetof(TOptionsStruct, lpPassword); }
size_t ZekoCOffsetOfUserData(void) { return offsetof(TRepairRequest, lpUserData); }
