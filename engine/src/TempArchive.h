// The rebuilt archive's file. It lives only as long as the request, even when the process
// is killed: where the file system allows, it never gets a name at all.
#pragma once

#include <cstdint>
#include <string>

#include "File.h"

namespace zeko {

class CTempArchive {
public:
    CTempArchive() = default;
    ~CTempArchive();
    CTempArchive(const CTempArchive &) = delete;
    CTempArchive &operator=(const CTempArchive &) = delete;

    // Creates an empty file, readable and writable by this user only, in tempDir (the
    // system's temporary directory when empty): unnamed where the file system can make
    // one, else under a fresh "ZEKO" name created exclusively.
    bool Create(const std::u16string &tempDir, CFileFailure &failure);

    // The open file, for writing the archive.
    CFile &File() { return m_file; }
    const CFile &File() const { return m_file; }
    // A path by which another reader, the UnRAR library, opens the archive.
    const std::u16string &ReaderPath() const { return m_readerPath; }
    // Our own descriptor of the archive, for reading it beside the library.
    int ReaderDescriptor() const;
    uint64_t Length() const;
    bool IsUnnamed() const { return m_namedPath.empty(); }

    // Whether the library could read source itself as the archive: a regular file it can
    // open through our descriptor.
    static bool CanReadInPlace(const CFile &source);
    // Gives up the file: the archive is source's first length bytes, which the library reads
    // through source's descriptor. source stays open as long as this.
    void ReadInPlace(const CFile &source, uint64_t length);

    // Closes the file and removes its name, if it has one.
    void Remove();

private:
    CFile m_file;
    std::u16string m_readerPath;
    std::u16string m_namedPath;
    // The source's, while the archive is read in place.
    int m_inPlaceDescriptor = -1;
    uint64_t m_inPlaceLength = 0;
};

}  // namespace zeko
