// Writes the bundled sample: a small archive of stored items whose beginning (marker and
// main header) is destroyed and whose third file header is broken.
#include <cstdio>
#include <fstream>
#include <string>

#include "RarFixture.h"

using namespace zeko::test;

namespace {

FixtureItem TextItem(std::string name, const std::string &text) {
    FixtureItem item;
    item.name = std::move(name);
    item.data.assign(text.begin(), text.end());
    return item;
}

std::string Repeat(const std::string &line, int times) {
    std::string text;
    for (int i = 1; i <= times; ++i) text += std::to_string(i) + ": " + line + "\n";
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.rar\n", argv[0]);
        return 2;
    }
    const std::vector<FixtureItem> items = {
        TextItem("README.txt", "This archive was damaged on purpose, to show what zeko-repair does.\n"),
        TextItem("notes/meeting.txt", Repeat("Minutes of the weekly meeting.", 40)),
        TextItem("notes/lost.txt", "The header of this item is broken, so it cannot be found.\n"),
        TextItem("data/measurements.csv", Repeat("12.5;13.1;12.9;14.0", 200)),
        PatternItem("data/sensor.bin", 20000, 7),
    };
    FixtureArchive archive = StoredArchive(items);
    for (size_t i = 0; i < archive.headerOffsets[0]; ++i) archive.bytes[i] = 0xFF;  // marker and main header
    archive.bytes[archive.headerOffsets[2] + 8] ^= 0x40;                            // the third item's header
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char *>(archive.bytes.data()), static_cast<std::streamsize>(archive.bytes.size()));
    return 0;
}
