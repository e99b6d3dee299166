// One handle of the UnRAR library on a rebuilt archive: it walks the archive's headers and
// decodes the items of its share into an output, stepping over the others.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LibraryReadPosition.h"
#include "RebuildArchive.h"

namespace zeko {

class CCommunicator;
class CItemOutput;
class COptions;
class CTempArchive;
struct ReportRow;

// What the walks of one repair's rebuilt archives have done so far: the header reads, which
// number the error texts, and the items listed, which number the report's rows.
struct ExtractTally {
    uint64_t reads = 0;
    uint64_t listed = 0;
};

// The items a walk delivers: those whose header leaves the library at a position in
// [begin, end). Every walk reads the same headers in the same order, so walks over
// neighbouring shares together deliver each item once.
struct WalkShare {
    uint64_t begin = 0;
    uint64_t end = UINT64_MAX;
};

// Told of the items before a walk's share and of each item just before it is delivered.
class CWalkObserver {
public:
    virtual ~CWalkObserver() = default;
    virtual void SteppedOver(std::u16string_view name, bool directory) = 0;
    virtual void BeforeDelivery(std::u16string_view name, bool directory) = 0;
};

using RowSink = std::function<void(ReportRow &&)>;

class CLibraryWalk {
public:
    // Opens the library on the rebuilt archive. Handles are opened one at a time: each
    // finds its library descriptor among those the earlier handles do not own.
    CLibraryWalk(const CTempArchive &rebuilt, const COptions &options, const std::vector<int> &earlierDescriptors);
    ~CLibraryWalk();
    CLibraryWalk(const CLibraryWalk &) = delete;
    CLibraryWalk &operator=(const CLibraryWalk &) = delete;

    bool IsOpen() const { return m_handle != nullptr; }
    bool IsSolid() const { return m_solid; }
    // The library's own descriptor of the archive, or -1 when it cannot be told apart.
    int LibraryDescriptor() const { return m_library ? m_library->Descriptor() : -1; }

    // Lists every header of rebuilt, whose items' data start at the layout's positions,
    // and delivers the items of share into output, messages through comm and rows into
    // rows. Runs on the calling thread.
    void Run(const RebuiltLayout &layout, WalkShare share, CCommunicator &comm, CItemOutput &output, const RowSink &rows,
             ExtractTally &tally, CWalkObserver *observer);

    struct CallbackContext {
        CCommunicator *comm = nullptr;
        CItemOutput *output = nullptr;
        uint64_t unpackedSize = 0;
        uint64_t delivered = 0;
    };

private:
    // A handle of the library on the archive, its password set; null where it cannot open it.
    void *Open(bool *solid);
    // Decodes the item that the reads-th header read of a walk from the start lists, with a
    // handle of its own that steps over the items before it: as one that decoded nothing
    // before, whatever walk asks. Returns the library's result.
    int DecodeAlone(uint64_t reads);

    void *m_handle = nullptr;
    bool m_solid = false;
    bool m_encrypted;
    std::string m_password;
    int m_archiveFd;
    std::unique_ptr<CLibraryReadPosition> m_library;
    std::unique_ptr<CallbackContext> m_context;
    std::vector<char> m_commentBuffer;
    std::wstring m_path;
};

}  // namespace zeko
