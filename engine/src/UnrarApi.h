// The parts of the UnRAR library's archive-handle interface the engine uses, declared for
// the library as Debian ships it (interface version 8, records packed to 1 byte). Debian's
// package carries no header of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeko::unrar {

// These values must equal the library's own, since its return codes are compared against them.
constexpr int ERAR_SUCCESS = 0;
constexpr int ERAR_END_ARCHIVE = 10;
constexpr int ERAR_BAD_DATA = 12;
constexpr int ERAR_EOPEN = 15;
constexpr int ERAR_MISSING_PASSWORD = 22;

constexpr unsigned RAR_OM_EXTRACT = 1;
constexpr int RAR_SKIP = 0;
constexpr int RAR_TEST = 1;

constexpr unsigned UCM_PROCESSDATA = 1;

using UnrarCallback = int (*)(unsigned message, long userData, long p1, long p2);

#pragma pack(push, 1)
struct OpenArchiveDataEx {
    char *ArcName;
    wchar_t *ArcNameW;
    unsigned OpenMode;
    unsigned OpenResult;
    char *CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
    unsigned Flags;
    UnrarCallback Callback;
    long UserData;
    unsigned OpFlags;
    wchar_t *CmtBufW;
    unsigned Reserved[25];
};

// Each wchar_t is 4 bytes on Linux, so Flags lands at 1024 + 4096 + 1024 + 4096 = 10240.
struct HeaderDataEx {
    char ArcName[1024];
    wchar_t ArcNameW[1024];
    char FileName[1024];
    wchar_t FileNameW[1024];
    unsigned Flags;
    unsigned PackSize;
    unsigned PackSizeHigh;
    unsigned UnpSize;
    unsigned UnpSizeHigh;
    unsigned HostOS;
    unsigned FileCRC;
    unsigned FileTime;
    unsigned UnpVer;
    unsigned Method;
    unsigned FileAttr;
    char *CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
    unsigned DictSize;
    unsigned HashType;
    char Hash[32];
    unsigned RedirType;
    wchar_t *RedirName;
    unsigned RedirNameSize;
    unsigned DirTarget;
    unsigned MtimeLow;
    unsigned MtimeHigh;
    unsigned CtimeLow;
    unsigned CtimeHigh;
    unsigned AtimeLow;
    unsigned AtimeHigh;
    unsigned Reserved[988];
};
#pragma pack(pop)

#if UINTPTR_MAX == UINT64_MAX
// These hold only with 64-bit pointers and 8-byte long. Callback follows three pointers and six
// unsigneds (24 + 24 = 48). CmtBufW follows Callback, UserData and OpFlags (48 + 8 + 8 + 4 = 68),
// and the record ends at 68 + 8 + 100 = 176.
static_assert(offsetof(OpenArchiveDataEx, Callback) == 48);
static_assert(offsetof(OpenArchiveDataEx, CmtBufW) == 68);
static_assert(sizeof(OpenArchiveDataEx) == 176);
static_assert(offsetof(HeaderDataEx, Flags) == 10240);
static_assert(offsetof(HeaderDataEx, UnpSizeHigh) == 10256);
static_assert(offsetof(HeaderDataEx, MtimeLow) == 10364);
#endif

extern "C" {
// Declared by hand, so these calls must receive records of exactly the layouts checked above.
void *RAROpenArchiveEx(OpenArchiveDataEx *archiveData);
int RARCloseArchive(void *archive);
int RARReadHeaderEx(void *archive, HeaderDataEx *headerData);
int RARProcessFileW(void *archive, int operation, wchar_t *destPath, wchar_t *destName);
void RARSetPassword(void *archive, char *password);
}

}  // namespace zeko::unrar
