#include "ExtractItems.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "Communicator.h"
#include "DeliveryOrder.h"
#include "ItemOutput.h"
#include "MessageJournal.h"
#include "RARFile5.h"
#include "RecoveryReport.h"
#include "TempArchive.h"

namespace zeko {
namespace {

constexpr unsigned kMostWalks = 8;
// Below this much packed data another handle of the library costs more than it saves.
constexpr uint64_t kSideBySideFrom = 1 << 20;
constexpr std::chrono::milliseconds kAbortPoll(20);

// One share's walk and everything it delivers through.
struct ShareWalk {
    ShareWalk(std::unique_ptr<CLibraryWalk> library, const std::atomic<bool> &stop, CItemOutput &shared,
              CDeliveryOrder &order, size_t index, const ExtractTally &start)
        : walk(std::move(library)),
          journal(stop),
          comm(&CMessageJournal::Record, &journal),
          output(shared, comm),
          observer(order, index, output),
          tally(start) {}

    void Run(const RebuiltLayout &layout, WalkShare share) {
        std::exception_ptr failure;
        try {
            walk->Run(layout, share, comm, output, [this](ReportRow &&row) { journal.AddRow(std::move(row)); }, tally,
                      &observer);
            output.EndItem();
        } catch (...) {
            failure = std::current_exception();
        }
        observer.Finish();
        journal.Finish(failure);
    }

    std::unique_ptr<CLibraryWalk> walk;
    CMessageJournal journal;
    CCommunicator comm;
    CItemOutput output;
    COrderedShare observer;
    ExtractTally tally;
};

// Passes on the shares' messages in order while they run, and asks the host whether to stop
// on their behalf. Returns the rows passed on.
uint64_t ReplayInOrder(std::vector<std::unique_ptr<ShareWalk>> &shares, CCommunicator &comm, std::atomic<bool> &stop,
                   size_t items) {
    std::vector<JournalEntry> entries;
    uint64_t rows = 0;
    for (auto &share : shares) {
        while (share->journal.Take(entries, kAbortPoll)) {
            CMessageJournal::Replay(entries, comm);
            rows += static_cast<uint64_t>(std::count_if(entries.begin(), entries.end(),
                                                        [](const JournalEntry &e) { return e.code == MSG_REPORT_CELL; }));
            entries.clear();
            if (!stop && comm.QueryAbort()) stop = true;
            comm.SetProgress(static_cast<uint8_t>(std::min<uint64_t>(rows * 100 / std::max<size_t>(items, 1), 100)));
            comm.Send(MSG_DATA_TICK, uintptr_t{0});
        }
    }
    return rows;
}

unsigned ExtractSideBySide(std::vector<std::unique_ptr<CLibraryWalk>> libraries, const RebuiltLayout &layout,
                       const std::vector<WalkShare> &shares, CCommunicator &comm, CItemOutput &output,
                       ExtractTally &tally) {
    std::atomic<bool> stop{false};
    CDeliveryOrder order(shares.size());
    std::vector<std::unique_ptr<ShareWalk>> walks;
    for (size_t i = 0; i < shares.size(); ++i) {
        walks.push_back(std::make_unique<ShareWalk>(std::move(libraries[i]), stop, output, order, i, tally));
    }
    libraries.clear();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < walks.size(); ++i) {
        threads.emplace_back([&walk = *walks[i], &layout, share = shares[i]] { walk.Run(layout, share); });
    }
    uint64_t rows = 0;
    try {
        rows = ReplayInOrder(walks, comm, stop, layout.dataStarts.size());
    } catch (...) {
        // The walks still use what this frame owns.
        stop = true;
        for (std::thread &thread : threads) thread.join();
        throw;
    }
    for (std::thread &thread : threads) thread.join();

    // Each item is listed by the one share that delivers it; after a stop, a later share
    // has stepped over items that no row reports.
    tally.listed += rows;
    for (const auto &walk : walks) {
        tally.reads = std::max(tally.reads, walk->tally.reads);
        output.CountGeneratedNames(walk->observer.OwnGeneratedNames());
    }
    for (const auto &walk : walks) {
        if (walk->journal.Failure()) std::rethrow_exception(walk->journal.Failure());
    }
    return static_cast<unsigned>(walks.size());
}

}  // namespace

std::vector<WalkShare> SplitIntoShares(const RebuiltLayout &layout, uint64_t archiveLength, unsigned walks) {
    const std::vector<uint64_t> &starts = layout.dataStarts;
    // Before each item, the work of the items before it; in doubles, since sizes claimed by
    // damaged headers may add up past any integer.
    std::vector<double> workBefore(starts.size() + 1, 0.0);
    for (size_t i = 0; i < starts.size(); ++i) {
        const uint64_t end = i + 1 < starts.size() ? starts[i + 1] : std::max(archiveLength, starts[i]);
        const uint64_t unpacked = i < layout.unpackedSizes.size() ? layout.unpackedSizes[i] : 0;
        workBefore[i + 1] = workBefore[i] + static_cast<double>(end - starts[i]) + static_cast<double>(unpacked);
    }
    std::vector<WalkShare> shares;
    uint64_t begin = 0;
    for (unsigned k = 1; k < walks && starts.size() > 1; ++k) {
        // The item start nearest the target; an item of much work may lie across it.
        const double target = workBefore.back() * k / walks;
        const auto first = workBefore.begin() + 1, last = workBefore.end() - 1;
        auto place = std::lower_bound(first, last, target);
        if (place == last || (place != first && target - *(place - 1) < *place - target)) --place;
        const uint64_t bound = starts[static_cast<size_t>(place - workBefore.begin())];
        if (bound <= begin) continue;
        shares.push_back({begin, bound});
        begin = bound;
    }
    shares.push_back({begin, UINT64_MAX});
    return shares;
}

unsigned ExtractWalks(const RebuiltLayout &layout) {
    const std::vector<uint64_t> &starts = layout.dataStarts;
    if (starts.size() < 2 || starts.back() - starts.front() < kSideBySideFrom) return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({cores, kMostWalks, starts.size()}));
}

unsigned ExtractItems(CTempArchive &rebuilt, const RebuiltLayout &layout, CRARFile5 &archive, CItemOutput &output,
                  ExtractTally &tally, unsigned walks) {
    CCommunicator &comm = *archive.m_pComm;
    std::vector<std::unique_ptr<CLibraryWalk>> libraries;
    std::vector<int> descriptors;
    libraries.push_back(std::make_unique<CLibraryWalk>(rebuilt, archive.m_Options, descriptors));
    // Solid items are decoded from the ones before them; a walk that cannot see where the
    // library stands cannot keep to its share.
    // A file system that cannot take even the packed data fills up in the archive's order, as
    // one walk fills it: the first items whole, not several cut at once.
    const bool sideBySide = walks > 1 && layout.dataStarts.size() > 1 && !layout.solidItems && libraries[0]->IsOpen() &&
                            !libraries[0]->IsSolid() && libraries[0]->LibraryDescriptor() >= 0 && output.PrepareRoot() &&
                            output.FreeSpace().value_or(0) >= rebuilt.Length();
    if (sideBySide) {
        descriptors.push_back(libraries[0]->LibraryDescriptor());
        while (libraries.size() < walks) {
            auto library = std::make_unique<CLibraryWalk>(rebuilt, archive.m_Options, descriptors);
            if (!library->IsOpen() || library->LibraryDescriptor() < 0) break;
            descriptors.push_back(library->LibraryDescriptor());
            libraries.push_back(std::move(library));
        }
    }
    if (libraries.size() == 1) {
        libraries[0]->Run(layout, {}, comm, output, [&comm](ReportRow &&row) { SendReportRow(comm, row); }, tally,
                          nullptr);
        return 1;
    }
    const std::vector<WalkShare> shares =
        SplitIntoShares(layout, rebuilt.Length(), static_cast<unsigned>(libraries.size()));
    return ExtractSideBySide(std::move(libraries), layout, shares, comm, output, tally);
}

}  // namespace zeko
