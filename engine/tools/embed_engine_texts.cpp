// Build tool: compiles the engine text sources (one UTF-8 file per language, "id=text"
// lines) into a C++ table. Any malformed line fails the build with its file and line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Utf.h"

namespace {

struct Entry {
    unsigned lang;
    unsigned id;
    std::u16string text;
};

[[noreturn]] void Fail(const std::string &where, const std::string &what) {
    throw std::runtime_error(where + ": " + what);
}

std::u16string DecodeUtf8(const std::string &bytes, const std::string &where) {
    if (!zeko::IsValidUtf8(bytes)) Fail(where, "invalid UTF-8");
    return zeko::Utf8ToUtf16(bytes);
}

std::string Unescape(const std::string &value, const std::string &where) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out.push_back(value[i]);
            continue;
        }
        if (++i == value.size()) Fail(where, "a lone backslash ends the text");
        switch (value[i]) {
            case 'r': out.push_back('\r'); break;
            case 'n': out.push_back('\n'); break;
            case '\\': out.push_back('\\'); break;
            default: Fail(where, std::string("unknown escape \\") + value[i]);
        }
    }
    return out;
}

unsigned ParseNumber(const std::string &text, const std::string &where) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        Fail(where, "not a number: '" + text + "'");
    const unsigned long value = std::stoul(text);
    if (value > 0xFFFF) Fail(where, "number out of range: " + text);
    return static_cast<unsigned>(value);
}

void ReadLanguageFile(const std::string &path, std::vector<Entry> &entries, std::map<unsigned, std::string> &languages) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, "cannot be read");
    std::string line;
    unsigned lineNumber = 0;
    int lang = -1;
    std::map<unsigned, bool> seen;
    while (std::getline(in, line)) {
        const std::string where = path + ":" + std::to_string(++lineNumber);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) Fail(where, "expected key=value");
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "language") {
            if (lang != -1) Fail(where, "a second language line");
            lang = static_cast<int>(ParseNumber(value, where));
            if (!languages.emplace(lang, path).second) Fail(where, "language " + value + " is also in " + languages[lang]);
            continue;
        }
        if (lang == -1) Fail(where, "the language line must come first");
        const unsigned id = ParseNumber(key, where);
        if (seen[id]) Fail(where, "text " + key + " appears twice");
        seen[id] = true;
        entries.push_back({static_cast<unsigned>(lang), id, DecodeUtf8(Unescape(value, where), where)});
    }
    if (lang == -1) Fail(path, "no language line");
}

void WriteTable(const std::string &path, std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.lang != b.lang ? a.lang < b.lang : a.id < b.id;
    });
    std::ostringstream out;
    out << "// Generated from resources/engine-texts by embed_engine_texts. Do not edit.\n"
           "#include \"EngineTexts.h\"\n\nnamespace zeko {\nnamespace {\n\n";
    for (const auto &e : entries) {
        out << "constexpr char16_t kText_" << e.lang << "_" << e.id << "[] = {";
        for (const char16_t unit : e.text) out << unsigned(unit) << ",";
        out << "0};\n";
    }
    out << "\nconstexpr EngineTextEntry kEntries[] = {\n";
    for (const auto &e : entries) {
        out << "    {" << e.lang << ", " << e.id << ", {kText_" << e.lang << "_" << e.id << ", " << e.text.size() << "}},\n";
    }
    out << "};\n\n}  // namespace\n\nEngineTextTable BuiltInEngineTexts() { return kEntries; }\n\n}  // namespace zeko\n";

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) Fail(path, "cannot be written");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp TEXTS.txt...\n", argv[0]);
        return 2;
    }
    try {
        std::vector<Entry> entries;
        std::map<unsigned, std::string> languages;
        for (int i = 2; i < argc; ++i) ReadLanguageFile(argv[i], entries, languages);
        WriteTable(argv[1], std::move(entries));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "embed_engine_texts: %s\n", error.what());
        return 1;
    }
    return 0;
}
