// Delivers the items of one repair into the output directory. Nothing ever lands outside
// it, whatever an item's name says: names are reduced to plain components, ".." is refused,
// no symlink inside the directory is followed, and no file that exists already, an item
// of the same repair or not, is ever replaced: the item takes a distinct name instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeko {

class CCommunicator;

// The components of an item's path below the output directory, or nothing when the name
// cannot be used: empty, a ".." component, or a component longer than nameMax bytes.
std::optional<std::vector<std::string>> ItemPathComponents(std::u16string_view name, size_t nameMax);
// The first count components as a relative path, joined by '/'.
std::string JoinComponents(const std::vector<std::string> &components, size_t count);

// What reached an item's file or directory.
struct ItemDelivery {
    uint64_t written;
    bool complete;  // the file or directory was made and every byte given to it was written
};

class CItemOutput {
public:
    CItemOutput(std::u16string outputDir, CCommunicator &comm);
    // Another output into the same directory, reporting through comm; it shares the
    // directory that shared has opened.
    CItemOutput(const CItemOutput &shared, CCommunicator &comm);
    ~CItemOutput();
    CItemOutput(const CItemOutput &) = delete;
    CItemOutput &operator=(const CItemOutput &) = delete;

    // Makes the directory of a directory item, or opens the file that receives a file
    // item's bytes. Problems are reported as error lines; the item is still decoded.
    void BeginItem(std::u16string_view name, bool directory, uint32_t dosTime);
    void Write(const uint8_t *data, size_t size);
    // Closes the item's file, gives it the item's modification time, and tells what reached
    // it.
    ItemDelivery EndItem();

    // Opens the output directory, making it when missing, without reporting a failure:
    // the first item still reports it.
    bool PrepareRoot() { return OpenRoot(false); }
    // The bytes the output directory's file system can still take, once it is open.
    std::optional<uint64_t> FreeSpace() const;

    // Where several outputs deliver one repair's items side by side, a step whose result
    // depends on the items before it (a name already taken, a generated name) first lets
    // the guard wait for them; the guard returns how many names they generated.
    void SetOrderGuard(std::function<uint32_t()> guard) { m_orderGuard = std::move(guard); }
    void KeepOrder();
    uint32_t GeneratedNames() const { return m_generated; }
    void CountGeneratedNames(uint32_t more) { m_generated += more; }

private:
    bool OpenRoot(bool report = true);
    int OpenDirectories(const std::vector<std::string> &dirs, size_t count);
    bool OpenFileIn(int parent, const std::vector<std::string> &components);
    std::vector<std::string> GeneratedName(std::u16string_view name);
    std::u16string DisplayPath(const std::vector<std::string> &components, size_t count) const;
    void ReportWriteFailure(int error);

    std::u16string m_outputDir;
    CCommunicator &m_comm;
    int m_root = -1;
    bool m_rootFailed = false;
    uint32_t m_generated = 0;
    size_t m_nameMax = 0;  // of the output directory's file system, once asked
    std::function<uint32_t()> m_orderGuard;

    int m_file = -1;
    std::u16string m_filePath;
    uint32_t m_dosTime = 0;
    uint64_t m_written = 0;
    bool m_failed = false;
};

}  // namespace zeko
