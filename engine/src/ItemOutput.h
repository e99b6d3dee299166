// Delivers the items of one repair into the output directory. Nothing ever lands outside
// it, whatever an item's name says: names are reduced to plain components, ".." is refused,
// no symlink inside the directory is followed, and no item overwrites another of the same
// repair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zeko {

class CCommunicator;

// The components of an item's path below the output directory, or nothing when the name
// cannot be used: empty, a ".." component, or a component longer than nameMax bytes.
std::optional<std::vector<std::string>> ItemPathComponents(std::u16string_view name, size_t nameMax);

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
    // Closes the item's file and gives it the item's modification time.
    void EndItem();

private:
    bool OpenRoot();
    int OpenDirectories(const std::vector<std::string> &dirs, size_t count);
    bool OpenFileIn(int parent, const std::vector<std::string> &components);
    std::vector<std::string> GeneratedName(std::u16string_view name);
    std::u16string DisplayPath(const std::vector<std::string> &components, size_t count) const;

    std::u16string m_outputDir;
    CCommunicator &m_comm;
    int m_root = -1;
    bool m_rootFailed = false;
    uint32_t m_generated = 0;
    std::set<std::string> m_written;  // relative paths of the files this repair wrote

    int m_file = -1;
    std::u16string m_filePath;
    uint32_t m_dosTime = 0;
    bool m_writeFailed = false;
};

}  // namespace zeko
