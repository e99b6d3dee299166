/*
 * Parses the decoded text once into sections kept in file order, each holding its keys with their
 * raw values. Reads trim, unquote and cut a value only when it is returned, and never touch the
 * file again.
 */
#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace zeko::app {
namespace {

// Quotes go only if both ends carry the same mark: 'abc' gives abc, while "abc' stays whole. The
// cut comes after, so it counts only the text inside the quotes.
QString Unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value.left(IniFile::kMaxValueLength);
}

}  // namespace

QString DecodeTextFile(const QByteArray &bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

IniFile::IniFile(const QString &path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) Parse(DecodeTextFile(file.readAll()));
}

IniFile IniFile::FromText(const QString &text) {
    IniFile ini;
    ini.Parse(text);
    return ini;
}

void IniFile::Parse(const QString &text) {
    Section *current = nullptr;
    // Splits on LF only; the trimmed() below also drops the CR of a CR LF line.
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // The name runs to the first ']', or to the line's end without one: "[Main]" has close
            // 5 and gives mid(1, 4), "Main". current is taken after push_back because the push may
            // move every section.
            m_sections.push_back({line.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}});
            current = &m_sections.back();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first section, lines without '=' and lines starting with '=' are
        // dropped.
        if (!current || eq <= 0) continue;
        current->entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

// A repeated section name keeps both sections, but every lookup finds only the first.
const IniFile::Section *IniFile::Find(const QString &section) const {
    for (const auto &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const {
    if (const Section *s = Find(section)) {
        for (const auto &[name, value] : s->entries) {
            if (name.compare(key, Qt::CaseInsensitive) == 0) return Unquoted(value);
        }
    }
    return defaultValue;
}

QStringList IniFile::ReadSection(const QString &section) const {
    QStringList lines;
    if (const Section *s = Find(section)) {
        for (const auto &[name, value] : s->entries) lines << name + u'=' + Unquoted(value);
    }
    return lines;
}

std::vector<std::pair<QString, QString>> IniFile::Keys() const {
    std::vector<std::pair<QString, QString>> keys;
    for (const auto &s : m_sections) {
        for (const auto &entry : s.entries) keys.emplace_back(s.name, entry.first);
    }
    return keys;
}

}  // namespace zeko::app
