// Delivers the items of one repair into the output directory. Nothing ever lands outside
// it, whatever an item's name says: names are reduced to plain components, ".." is refused,
// no symlink inside the directory is followed, and no file that exists already, an item
// of the same repair or not, is ever replaced: the item takes a distinct name instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeko {

class CCommunicator;

// The components of an item's path below the output directory, or nothing when the name
// cannot be used: empty, a ".." component, or a component longer than nameMax bytes.
std::optional<std::vector<std::string>> ItemPathComponents(std::u16string_view name, size_t nameMax);

// What reached an item's file or directory.
struct ItemDelivery {
    uint64_t written;
    bool complete;  // the file or directory was made and every byte given to it was written
};

class CItemOutput {
public:
    CItemOutput(std::u16string outputDir, CCommunicator &comm);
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

private:
    bool OpenRoot();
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

    int m_file = -1;
    std::u16string m_filePath;
    uint32_t m_dosTime = 0;
    uint64_t m_written = 0;
    bool m_failed = false;
};

}  // namespace zeko
