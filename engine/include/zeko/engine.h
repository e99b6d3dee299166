/*
 * ZEKO repair engine: the one entry point of libzeko and the records that cross it.
 *
 * A host fills a TRepairRequest, masks every byte of it with ZEKO_REQUEST_MASK and calls
 * RunRepair on a thread of its own. The engine answers through the callback only; every
 * pointer argument of a message is valid only while the callback runs.
 *
 * This header compiles as C11 and as C++.
 */
#ifndef ZEKO_ENGINE_H
#define ZEKO_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define ZEKO_API __attribute__((visibility("default")))
#else
#define ZEKO_API
#endif

/* Texts that cross the interface are NUL-terminated UTF-16. */
typedef char16_t ZekoChar;

/* A 32-bit boolean: nonzero is true; hosts write ZEKO_TRUE (all bits set) for true. */
typedef int32_t ZekoBool;
#define ZEKO_TRUE ((ZekoBool)-1)
#define ZEKO_FALSE ((ZekoBool)0)

/* The one-byte key with which both hosts mask the request block before the call. */
#define ZEKO_REQUEST_MASK 0xA7u

/* Message codes of the host callback. */
enum ZekoMessageCode {
    MSG_PROGRESS = 1524,       /* const uint8_t *: percent of the current stage, 0-100 */
    MSG_START = 1535,          /* const ZekoChar *: the source path */
    MSG_LOG = 1568,            /* const ZekoChar *: one log line; "-" asks for a separator line */
    MSG_REPORT_CELL = 1569,    /* const ZekoChar *: one cell of the recoverable-items report */
    MSG_QUERY_ABORT = 1575,    /* 0; a nonzero answer asks the engine to stop */
    MSG_ERROR = 1577,          /* const ZekoChar *: an error line */
    MSG_REPORT_COLUMNS = 1579, /* const int32_t *: cells per report row (6) */
    MSG_DATA_TICK = 1580,      /* 0; after each block of decoded data */
    MSG_ITEM_COUNT = 1581,     /* const uint64_t *: items listed; the high 32 bits are 0 */
    MSG_ERROR_BOX = 1724,      /* const ZekoChar *: the error just sent, to be shown in a box */
    MSG_STAGE = 2124           /* const uint32_t *: the stage that begins, 1 to 3 */
};

/* The result is read only for MSG_QUERY_ABORT. */
typedef int32_t (*TEngineCallback)(uint32_t code, uintptr_t argument, void *userData);

#pragma pack(push, 1)
typedef struct TOptionsStruct {
    uint16_t wLangID;          /* Windows language identifier of the engine texts */
    const ZekoChar *lpTempDir; /* directory of the rebuilt archive; null or empty: the system's */
    ZekoBool bFastRecovery;    /* after a valid file header, resume behind its packed data */
    ZekoBool bRecreateMainHead;/* write a fresh main header instead of the one found */
    ZekoBool bRepairVolume;    /* the source is one volume of a multi-volume set */
    ZekoBool bRepairSolid;     /* the source is a solid archive */
    ZekoBool bEncrypted;       /* the items are protected by lpPassword */
    const ZekoChar *lpPassword;/* null means empty */
} TOptionsStruct;
#pragma pack(pop)

typedef struct TRepairRequest {
    const ZekoChar *lpSrcFile;    /* the damaged archive */
    const TOptionsStruct *lpOptions; /* null selects the defaults */
    uintptr_t dwReserved;         /* always 0 */
    const ZekoChar *lpDstFile;    /* the output directory */
    TEngineCallback lpCallback;   /* may be null */
    void *lpUserData;             /* handed back with every callback */
} TRepairRequest;

/* Repairs one archive, synchronously. The request must be masked with ZEKO_REQUEST_MASK;
 * the caller's block is left as it is. Returns 1 when at least one item was listed, else 0. */
ZEKO_API int32_t RunRepair(const TRepairRequest *request);

#ifdef __cplusplus
#define ZEKO_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define ZEKO_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

ZEKO_STATIC_ASSERT(sizeof(ZekoChar) == 2, "texts are UTF-16");
ZEKO_STATIC_ASSERT(sizeof(ZekoBool) == 4, "booleans are 32-bit");
ZEKO_STATIC_ASSERT(sizeof(TRepairRequest) == 6 * sizeof(void *), "six pointer-wide slots");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, lpSrcFile) == 0 * sizeof(void *), "slot 0");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, lpOptions) == 1 * sizeof(void *), "slot 1");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, dwReserved) == 2 * sizeof(void *), "slot 2");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, lpDstFile) == 3 * sizeof(void *), "slot 3");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, lpCallback) == 4 * sizeof(void *), "slot 4");
ZEKO_STATIC_ASSERT(offsetof(TRepairRequest, lpUserData) == 5 * sizeof(void *), "slot 5");
ZEKO_STATIC_ASSERT(sizeof(TEngineCallback) == sizeof(void *), "the callback fills one slot");

ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, wLangID) == 0, "wLangID");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, lpTempDir) == 2, "lpTempDir");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, bFastRecovery) == 2 + sizeof(void *), "bFastRecovery");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, bRecreateMainHead) == 6 + sizeof(void *), "bRecreateMainHead");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, bRepairVolume) == 10 + sizeof(void *), "bRepairVolume");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, bRepairSolid) == 14 + sizeof(void *), "bRepairSolid");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, bEncrypted) == 18 + sizeof(void *), "bEncrypted");
ZEKO_STATIC_ASSERT(offsetof(TOptionsStruct, lpPassword) == 22 + sizeof(void *), "lpPassword");
ZEKO_STATIC_ASSERT(sizeof(TOptionsStruct) == 22 + 2 * sizeof(void *), "packed, no padding");

#ifdef __cplusplus
}
#endif

#endif /* ZEKO_ENGINE_H */
