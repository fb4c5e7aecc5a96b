#pragma once

// Ini files as the host keeps them: "[Section]" headers and "key=value" lines in
// UTF-8 (the host's files hold Chinese text; a file in the older GB18030 code page
// is read and written back in it). Sections and keys match ignoring
// letter case; values are taken as they stand (no quoting, escapes or lists).
// Writing rewrites only the line concerned, keeping comments, order, blank lines,
// a byte-order mark and the file's line ends, and replaces the file atomically.

#include <ymlib_export.h>

#include <QString>
#include <QStringList>

#include <vector>

class YMLIB_EXPORT TymIniFile final
{
public:
    // Reads the file when it exists; a missing file reads as empty and is created
    // by the first write.
    explicit TymIniFile(QString fileName);

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &fallback) const;
    // The stored integer, else `fallback` (also for a value that is not an integer).
    int ReadInteger(const QString &section, const QString &key, int fallback) const;
    bool ReadBool(const QString &section, const QString &key, bool fallback) const;

    // Each write goes to the file at once; a file that cannot be written raises
    // std::runtime_error with the file name and the system's reason.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const; // the keys, in file order
    QStringList ReadSections() const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    struct Line
    {
        QString text;    // the line as in the file, without its line end
        QString section; // section header: its name; key line: its key; else empty
        bool isHeader = false;
        bool isKey = false;
        QString value;
    };

    int findSection(const QString &section) const; // header line index, -1
    int sectionEnd(int header) const;              // first line after the section
    int findKey(const QString &section, const QString &key) const;
    void save() const;

    QString m_fileName;
    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_legacyEncoding = false; // GB18030 rather than UTF-8
    QString m_lineEnd = QStringLiteral("\n");
};

// The integer at section/key of the file into `value`; answers whether it was
// there. `value` keeps what it held when the file, the key or an integer is missing.
bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value);
bool ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                  QString &value);

// The host's settings file. The host application names it at start-up; until then
// it is the host executable's path with the extension ".ini".
QString IniFilename();
void SetIniFilename(const QString &fileName);

// The host's configuration file: the host executable's path with its extension
// replaced by ".ini".
QString HostConfigFilename();
