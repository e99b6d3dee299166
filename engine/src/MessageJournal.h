// What a walk running beside others would have told the host: kept until the walk that
// calls the engine passes it on, in the order of the shares.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "RecoveryReport.h"
#include "zeko/engine.h"

namespace zeko {

class CCommunicator;

struct JournalEntry {
    uint32_t code;     // MSG_REPORT_CELL stands for the whole row
    std::u16string text;
    ReportRow row;
};

class CMessageJournal {
public:
    // stop answers the walk's questions whether to stop.
    explicit CMessageJournal(const std::atomic<bool> &stop) : m_stop(stop) {}

    // The callback of the walk's communicator; userData is the journal.
    static int32_t Record(uint32_t code, uintptr_t argument, void *userData);
    void AddRow(ReportRow &&row);
    // The walk has ended, normally or by the exception given.
    void Finish(std::exception_ptr failure = nullptr);

    // Moves what has been kept into entries, waiting at most wait for a batch of them to
    // come. Returns false once the walk has ended and everything has been taken.
    bool Take(std::vector<JournalEntry> &entries, std::chrono::milliseconds wait);
    std::exception_ptr Failure() const { return m_failure; }

    // Sends the entries through comm as the walk would have.
    static void Replay(const std::vector<JournalEntry> &entries, CCommunicator &comm);

private:
    void Add(JournalEntry &&entry);

    const std::atomic<bool> &m_stop;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<JournalEntry> m_entries;
    bool m_finished = false;
    std::exception_ptr m_failure;
};

}  // namespace zeko
