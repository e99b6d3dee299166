// A reader of language files with the rules of the classic INI reader: sections and keys
// matched without regard to letter case, blanks around a value dropped, one pair of quotes
// around the whole value dropped, values cut to 2,047 characters, and a missing file,
// section or key giving the default. UTF-8 with or without a byte-order mark and UTF-16 with
// one are read.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace zeko::app {

class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    // A file that cannot be read has no sections.
    explicit IniFile(const QString &path);
    static IniFile FromText(const QString &text);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Every line of the section as "name=value", in file order.
    QStringList ReadSection(const QString &section) const;
    // The keys of every section, in file order, as (section, key).
    std::vector<std::pair<QString, QString>> Keys() const;

private:
    IniFile() = default;
    void Parse(const QString &text);

    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;  // key and raw value
    };
    const Section *Find(const QString &section) const;

    std::vector<Section> m_sections;
};

// Decodes a language file's bytes by their byte-order mark, UTF-8 without one.
QString DecodeTextFile(const QByteArray &bytes);

}  // namespace zeko::app
