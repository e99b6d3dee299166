#include "MessageJournal.h"

#include "Communicator.h"

namespace zeko {

int32_t CMessageJournal::Record(uint32_t code, uintptr_t argument, void *userData) {
    auto &journal = *static_cast<CMessageJournal *>(userData);
    switch (code) {
        case MSG_QUERY_ABORT: return journal.m_stop.load(std::memory_order_relaxed) ? 1 : 0;
        case MSG_LOG:
        case MSG_ERROR:
        case MSG_ERROR_BOX: journal.Add({code, reinterpret_cast<const char16_t *>(argument), {}}); return 0;
        default: return 0;  // progress and data ticks are the calling walk's to give
    }
}

void CMessageJournal::AddRow(ReportRow &&row) { Add({MSG_REPORT_CELL, {}, std::move(row)}); }

namespace {

// The reader is woken for this many entries at a time, not for each: a walk through many
// small items would otherwise cost two thread switches per message. Fewer wait at most
// the reader's own wait.
constexpr size_t kBatch = 64;

}  // namespace

void CMessageJournal::Add(JournalEntry &&entry) {
    bool batch;
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
        batch = m_entries.size() == kBatch;
    }
    if (batch) m_added.notify_one();
}

void CMessageJournal::Finish(std::exception_ptr failure) {
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = std::move(failure);
    }
    m_added.notify_one();
}

bool CMessageJournal::Take(std::vector<JournalEntry> &entries, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_added.wait_for(lock, wait, [&] { return m_entries.size() >= kBatch || m_finished; });
    entries.swap(m_entries);
    return !(m_finished && entries.empty());
}

void CMessageJournal::Replay(const std::vector<JournalEntry> &entries, CCommunicator &comm) {
    for (const JournalEntry &entry : entries) {
        if (entry.code == MSG_REPORT_CELL) {
            SendReportRow(comm, entry.row);
        } else {
            comm.Send(entry.code, entry.text.c_str());
        }
    }
}

}  // namespace zeko
