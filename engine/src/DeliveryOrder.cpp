/*
 * Keeps side-by-side walks of one repair in walk order. CDeliveryOrder records, under a mutex,
 * which shares have finished and how many names each generated. Each later share's COrderedShare
 * collects the paths its walk stepped over, which belong to earlier shares. Before an item is
 * delivered, it calls KeepOrder on the output when the item may meet one of those paths or a made
 * name. The guard it installs on the output waits for every earlier share, adopts their
 * generated-name count and drops the collected paths.
 */
#include "DeliveryOrder.h"

#include <algorithm>

#include "ItemOutput.h"

namespace zeko {
namespace {

// Longer names are checked by the output against the file system's own limit; a name the
// output finds unusable waits for its turn there.
constexpr size_t kLongestComponent = 255;

// An empty text is not all digits, so "name ().txt" and a bare "file" do not match.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "name (3).txt": the form the output gives an item whose name is taken.
bool LooksLikeDistinctName(const std::string &component) {
    // Every " (" is tried, so in "a (b) (2).txt" the first yields "b" and fails, and the second
    // yields "2" and matches.
    for (size_t open = component.find(" ("); open != std::string::npos; open = component.find(" (", open + 1)) {
        const size_t close = component.find(')', open);
        if (close != std::string::npos && AllDigits(std::string_view(component).substr(open + 2, close - open - 2))) {
            return true;
        }
    }
    return false;
}

// "file3": the form the output gives an item whose name cannot be used.
bool LooksLikeGeneratedName(const std::string &component) {
    // rfind at 0 is a prefix test: "file3" matches, while "file" and "files" do not.
    return component.rfind("file", 0) == 0 && AllDigits(std::string_view(component).substr(4));
}

// A name the output may have given an earlier item, on this item's path.
bool MayMeetMadeName(const std::vector<std::string> &components) {
    // The generated form is looked for only in the first component, but the distinct form anywhere
    // on the path.
    return LooksLikeGeneratedName(components.front()) ||
           std::any_of(components.begin(), components.end(), LooksLikeDistinctName);
}

}  // namespace

void CDeliveryOrder::Finish(size_t share, uint32_t generated) {
    {
        const std::lock_guard lock(m_mutex);
        m_done[share] = true;
        m_generated[share] = generated;
    }
    // Every waiter is woken, since each waits for its own set of earlier shares.
    m_changed.notify_all();
}

uint32_t CDeliveryOrder::WaitForEarlier(size_t share) {
    std::unique_lock lock(m_mutex);
    const auto earlier = m_done.begin() + static_cast<std::ptrdiff_t>(share);
    // Share 0 has an empty range and never waits. The predicate is checked again on each wakeup.
    m_changed.wait(lock, [&] { return std::all_of(m_done.begin(), earlier, [](bool done) { return done; }); });
    uint32_t generated = 0;
    // Once every earlier share is done, their counts are final, so this sum is stable.
    for (size_t i = 0; i < share; ++i) generated += m_generated[i];
    return generated;
}

COrderedShare::COrderedShare(CDeliveryOrder &order, size_t share, CItemOutput &output)
    : m_order(order), m_share(share), m_output(output), m_base(output.GeneratedNames()) {
    m_output.SetOrderGuard([this] {
        m_waited = true;
        m_earlierPaths.clear();
        m_earlierDirectories.clear();
        // From here on, SteppedOver and BeforeDelivery return at once, since the share now runs
        // strictly after the earlier ones.
        m_adopted = m_order.WaitForEarlier(m_share);
        // OwnGeneratedNames later subtracts this adopted count from the output's count.
        return m_adopted;
    });
}

void COrderedShare::SteppedOver(std::u16string_view name, bool directory) {
    if (m_waited) return;
    const auto components = ItemPathComponents(name, kLongestComponent);
    if (!components) {
        // An earlier name that cannot be split makes every later item count as meeting it.
        m_earlierNameUnusable = true;
        return;
    }
    // For "a/b/c", the directories "a" and "a/b" are recorded.
    for (size_t count = 1; count < components->size(); ++count) m_earlierDirectories.insert(JoinComponents(*components, count));
    auto [place, added] = m_earlierPaths.try_emplace(JoinComponents(*components, components->size()), !directory);
    // The value becomes true once any item at that path was a file, for example a directory "a"
    // followed by a file "a".
    if (!added) place->second = place->second || !directory;
}

bool COrderedShare::MeetsEarlierItem(const std::vector<std::string> &components, bool directory) const {
    if (m_earlierNameUnusable || MayMeetMadeName(components)) return true;
    const std::string path = JoinComponents(components, components.size());
    // The same path clashes unless both items are directories.
    if (const auto same = m_earlierPaths.find(path); same != m_earlierPaths.end() && (same->second || !directory)) return true;
    // A file clashes where an earlier item needed a directory.
    if (!directory && m_earlierDirectories.count(path)) return true;
    for (size_t count = 1; count < components.size(); ++count) {
        const auto onTheWay = m_earlierPaths.find(JoinComponents(components, count));
        // A clash also arises where an earlier file stands on this item's way.
        if (onTheWay != m_earlierPaths.end() && onTheWay->second) return true;
    }
    return false;
}

void COrderedShare::BeforeDelivery(std::u16string_view name, bool directory) {
    if (m_waited) return;
    const auto components = ItemPathComponents(name, kLongestComponent);
    // A name this share cannot split also keeps the order.
    if (!components || MeetsEarlierItem(*components, directory)) m_output.KeepOrder();
}

// With a base of 2, an output count of 7 and 3 adopted names, the share generated 2 itself.
uint32_t COrderedShare::OwnGeneratedNames() const { return m_output.GeneratedNames() - m_base - m_adopted; }

void COrderedShare::Finish() { m_order.Finish(m_share, OwnGeneratedNames()); }

}  // namespace zeko
