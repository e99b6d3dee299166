/*
 * Runs the engine as a real host would and reads back what its message callback recorded in log.
 * Run converts the paths and settings to UTF-16 and packs them into the engine's options record.
 * The other methods only read log, so they report whatever messages the log holds when they are
 * called, normally after Run.
 */
#include "RepairHost.h"

#include "CallEngine.h"
#include "TestFiles.h"

namespace zeko::test {

int32_t RepairHost::Run(const std::filesystem::path &source, const std::filesystem::path &output,
                        const RepairSettings &settings) {
    // These UTF-16 strings live until Run returns, so the c_str pointers handed to CallEngine stay
    // valid for the whole call.
    const std::u16string sourceText = U16(source), outputText = U16(output);
    // Without tempDir, the options carry a null pointer instead of this empty string.
    const std::u16string tempDir = settings.tempDir ? U16(*settings.tempDir) : u"";
    const std::u16string password = U16(settings.password);
    const auto flag = [](bool on) { return on ? ZEKO_TRUE : ZEKO_FALSE; };
    const TOptionsStruct options{settings.language,
                                 settings.tempDir ? tempDir.c_str() : nullptr,
                                 flag(settings.fastScan),
                                 flag(settings.recreateMainHeader),
                                 flag(settings.volume),
                                 flag(settings.solid),
                                 flag(settings.encrypted),
                                 password.c_str()};
    // noOptions passes a null options record and withoutCallback a null callback, letting tests
    // reach those paths in the engine.
    return CallEngine(sourceText.c_str(), settings.noOptions ? nullptr : &options, 0, outputText.c_str(),
                      withoutCallback ? nullptr : &MessageLog::Callback, &log);
}

std::vector<std::string> RepairHost::Texts(uint32_t code) const {
    std::vector<std::string> texts;
    for (const auto &text : log.Texts(code)) texts.push_back(U8(text));
    return texts;
}

std::vector<uint64_t> RepairHost::Numbers(uint32_t code) const {
    std::vector<uint64_t> numbers;
    for (const auto &m : log.messages) {
        if (m.code == code) numbers.push_back(m.number);
    }
    return numbers;
}

std::vector<ReportRowCells> RepairHost::ReportRows() const {
    const std::vector<std::string> cells = Texts(MSG_REPORT_CELL);
    std::vector<ReportRowCells> rows;
    // Cells arrive as one flat list, six per row. The first six form the header row and are
    // skipped, and a trailing partial row is dropped: 14 cells yield one row, cells 6-11.
    for (size_t i = 6; i + 6 <= cells.size(); i += 6) {
        rows.push_back({cells[i], cells[i + 1], cells[i + 2], cells[i + 3], cells[i + 4], cells[i + 5]});
    }
    return rows;
}

std::optional<uint64_t> RepairHost::ItemCount() const {
    const auto counts = Numbers(MSG_ITEM_COUNT);
    if (counts.empty()) return std::nullopt;
    // When several counts were sent, the last one wins.
    return counts.back();
}

std::vector<uint32_t> RepairHost::Outline() const {
    std::vector<uint32_t> outline;
    for (const auto &m : log.messages) {
        // Only runs of MSG_LOG or MSG_REPORT_CELL collapse: LOG, LOG, X, LOG becomes LOG, X, LOG,
        // while repeats of any other code are kept.
        if (!outline.empty() && outline.back() == m.code && (m.code == MSG_LOG || m.code == MSG_REPORT_CELL)) continue;
        outline.push_back(m.code);
    }
    return outline;
}

}  // namespace zeko::test
