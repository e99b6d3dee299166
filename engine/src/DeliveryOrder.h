// Walks side by side deliver one repair's items into one directory, each its own share, and
// the files must come out as one walk in order makes them. A name only depends on the items
// before it where they take or make the same path, a directory on its way, or a name of the
// kind that is made for a taken or unusable one. A walk whose item may meet one of those
// waits for the walks before it to finish, and from then on it is simply the next in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "LibraryWalk.h"

namespace zeko {

class CItemOutput;

// Which shares have been delivered, and how many names each generated.
class CDeliveryOrder {
public:
    explicit CDeliveryOrder(size_t shares) : m_done(shares, false), m_generated(shares, 0) {}

    void Finish(size_t share, uint32_t generated);
    // Waits until every share before this one has finished; returns the names they generated.
    uint32_t WaitForEarlier(size_t share);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_done;
    std::vector<uint32_t> m_generated;
};

// The observer of one share's walk after the first.
class COrderedShare : public CWalkObserver {
public:
    COrderedShare(CDeliveryOrder &order, size_t share, CItemOutput &output);

    void SteppedOver(std::u16string_view name, bool directory) override;
    void BeforeDelivery(std::u16string_view name, bool directory) override;
    // Tells the later shares that this one is done.
    void Finish();
    // The names this share's output generated itself.
    uint32_t OwnGeneratedNames() const;

private:
    bool MeetsEarlierItem(const std::vector<std::string> &components, bool directory) const;

    CDeliveryOrder &m_order;
    size_t m_share;
    CItemOutput &m_output;
    uint32_t m_base;
    uint32_t m_adopted = 0;
    bool m_waited = false;
    bool m_earlierNameUnusable = false;
    std::unordered_map<std::string, bool> m_earlierPaths;  // path -> an item there is a file
    std::unordered_set<std::string> m_earlierDirectories;  // the directories on the earlier paths
};

}  // namespace zeko
