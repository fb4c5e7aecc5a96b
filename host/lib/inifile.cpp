/*
 * Loads an ini file into a list of lines, answers lookups from that list, and writes the whole
 * list back after each change. The constructor splits the bytes into lines and records the
 * byte-order mark, encoding and line end, so that save can restore them. Reads and writes share
 * findSection, sectionEnd and findKey, which give indexes into the list; an insert or erase makes
 * earlier indexes stale, so they are looked up afresh in each call. The free functions at the end
 * read single values through a temporary object and choose the path of the settings file.
 */
#include "host/lib/inifile.h"

#include "platform/os/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// GB18030, the code page of older hosts. Qt converts it through ICU; where Qt has
// no ICU (the Windows build), Windows converts it: code page 54936, or GBK (936), of
// which GB18030 is a superset, on a system without it (Wine).
#ifdef Q_OS_WIN
UINT legacyCodePage()
{
    return IsValidCodePage(54936) ? 54936 : 936;
}

std::optional<QString> fromLegacyCodePage(const QByteArray &bytes)
{
    // MultiByteToWideChar returns 0 for empty input as well as for failure, so empty text is
    // answered before the call.
    if (bytes.isEmpty())
        return QString();
    const UINT codePage = legacyCodePage();
    const int size = int(bytes.size());
    // The first call, given no buffer, only measures; the second fills a string of exactly that
    // length. The cast works because wchar_t on Windows is a 16-bit UTF-16 unit, as QChar is.
    const int length = MultiByteToWideChar(codePage, 0, bytes.constData(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), size,
                        reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
}

QByteArray toLegacyCodePage(const QString &text)
{
    if (text.isEmpty())
        return {};
    const UINT codePage = legacyCodePage();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.constData());
    const int size = int(text.size());
    const int length = WideCharToMultiByte(codePage, 0, wide, size, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(qMax(length, 0), Qt::Uninitialized);
    WideCharToMultiByte(codePage, 0, wide, size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}
#else
std::optional<QString> fromLegacyCodePage(const QByteArray &bytes)
{
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        return std::nullopt;
    return gb18030.decode(bytes);
}

// Called only for a file that fromLegacyCodePage has decoded, since only then is m_legacyEncoding
// set.
QByteArray toLegacyCodePage(const QString &text)
{
    QStringEncoder gb18030("GB18030");
    return gb18030.encode(text);
}
#endif

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The static is created on first use, so the name can be set or read even during the start-up of
// other static objects. The reference lets SetIniFilename assign to it.
QString &settingsFileName()
{
    static QString name;
    return name;
}

} // namespace

TymIniFile::TymIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    // One CRLF anywhere makes save end every line with CRLF, even in a file with mixed line ends.
    if (bytes.contains("\r\n"))
        m_lineEnd = QStringLiteral("\r\n");

    // UTF-8 as the host writes it; a file that is not valid UTF-8 is the system
    // code page of older hosts (GB18030, a superset of GBK) and is written back in it.
    QString text;
    {
        // Stateless makes a multi-byte sequence cut off at the end of the data count as an error,
        // instead of being held over for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            if (const std::optional<QString> legacy = fromLegacyCodePage(bytes)) {
                text = *legacy;
                m_legacyEncoding = true;
            }
        }
    }
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped; otherwise each load and
    // save would add a blank line. An empty file ends up with no lines.
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast(); // the line end of the last line
    QString current;
    for (QString &row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        // Blank lines, comments and anything else not recognised keep both flags false; they are
        // carried along only for their text.
        Line line{row, {}, false, false, {}};
        const QString trimmed = row.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.isHeader = true;
            line.section = current;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) &&
                   trimmed.contains(QLatin1Char('='))) {
            // The first equals sign divides the line, so "path=a=b" has the key "path" and the
            // value "a=b".
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            line.isKey = true;
            line.section = row.left(eq).trimmed();
            line.value = row.mid(eq + 1).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

// The first header of that name wins; a later section with the same name is not searched.
int TymIniFile::findSection(const QString &section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isHeader && sameName(m_lines[i].section, section))
            return static_cast<int>(i);
    }
    return -1;
}

int TymIniFile::sectionEnd(int header) const
{
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < m_lines.size() && !m_lines[i].isHeader)
        ++i;
    return static_cast<int>(i);
}

// The search starts behind a header, so key lines above the first header are not found. Of
// repeated keys in a section, the first counts.
int TymIniFile::findKey(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_lines[static_cast<std::size_t>(i)];
        if (line.isKey && sameName(line.section, key))
            return i;
    }
    return -1;
}

// The fallback stands in for a missing key only; a line "key=" gives the empty string.
QString TymIniFile::ReadString(const QString &section, const QString &key,
                               const QString &fallback) const
{
    const int at = findKey(section, key);
    return at < 0 ? fallback : m_lines[static_cast<std::size_t>(at)].value;
}

int TymIniFile::ReadInteger(const QString &section, const QString &key, int fallback) const
{
    const QString text = ReadString(section, key, QString());
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// Any integer other than 0 is true. Words such as "true" are not integers and give the fallback.
bool TymIniFile::ReadBool(const QString &section, const QString &key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TymIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Checked before the list is touched, so a refused write changes nothing. A line break would
    // split the entry in two on the next load, and an equals sign in the key would move the point
    // where it is divided.
    if (key.contains(QLatin1Char('=')) || key.trimmed().isEmpty() ||
        key.contains(QLatin1Char('\n')) || section.contains(QLatin1Char('\n')) ||
        section.contains(QLatin1Char(']')) || value.contains(QLatin1Char('\n')) ||
        value.contains(QLatin1Char('\r')))
        throw std::invalid_argument("ini file " + m_fileName.toStdString() +
                                    ": a section, key or value that cannot be stored on one line");
    const QString text = key.trimmed() + QLatin1Char('=') + value;
    // The value is held trimmed, as the constructor would read it back, while the text keeps its
    // spaces.
    Line line{text, key.trimmed(), false, true, value.trimmed()};
    const int at = findKey(section, key);
    if (at >= 0) {
        m_lines[static_cast<std::size_t>(at)] = std::move(line);
    } else {
        int header = findSection(section);
        if (header < 0) {
            m_lines.push_back(
                {QLatin1Char('[') + section + QLatin1Char(']'), section, true, false, {}});
            header = static_cast<int>(m_lines.size()) - 1;
        }
        // After the section's last key, so that blank lines before the next
        // section stay where they are.
        int insertAt = sectionEnd(header);
        // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4,
        // insertAt goes from 4 to 3. The bound keeps the new line below its own header when the
        // section holds only blank lines.
        while (insertAt > header + 1 &&
               m_lines[static_cast<std::size_t>(insertAt) - 1].text.trimmed().isEmpty())
            --insertAt;
        m_lines.insert(m_lines.begin() + insertAt, std::move(line));
    }
    save();
}

void TymIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TymIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TymIniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TymIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QStringList TymIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const int header = findSection(section);
    if (header < 0)
        return keys;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_lines[static_cast<std::size_t>(i)];
        if (line.isKey)
            keys.append(line.section);
    }
    return keys;
}

QStringList TymIniFile::ReadSections() const
{
    QStringList sections;
    for (const Line &line : m_lines) {
        if (line.isHeader)
            sections.append(line.section);
    }
    return sections;
}

void TymIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int at = findKey(section, key);
    if (at < 0)
        return;
    m_lines.erase(m_lines.begin() + at);
    save();
}

void TymIniFile::EraseSection(const QString &section)
{
    const int header = findSection(section);
    if (header < 0)
        return;
    // The comments and blank lines up to the next header go with the section.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    save();
}

void TymIniFile::save() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += m_lineEnd;
    }
    // Text is encoded first and the mark put in front of the bytes, mirroring the load, which
    // strips it before decoding.
    QByteArray bytes;
    if (m_legacyEncoding) {
        bytes = toLegacyCodePage(text);
    } else {
        bytes = text.toUtf8();
    }
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");

    QSaveFile file(m_fileName);
    // QSaveFile writes to a temporary file that replaces the target only in commit; after a failed
    // open or a short write, commit is not reached and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("ini file " + m_fileName.toStdString() +
                                 " cannot be written: " + file.errorString().toStdString());
}

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value)
{
    const TymIniFile ini(fileName);
    if (!ini.ValueExists(section, key))
        return false;
    bool ok = false;
    // A number outside the range of int also fails here, and `value` is then left alone.
    const int read = ini.ReadString(section, key, QString()).toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                  QString &value)
{
    const TymIniFile ini(fileName);
    if (!ini.ValueExists(section, key))
        return false;
    // A key with nothing after the equals sign counts as present: `value` becomes empty and the
    // answer is true.
    value = ini.ReadString(section, key, QString());
    return true;
}

QString HostConfigFilename()
{
    const QFileInfo exe(QString::fromStdString(ym::os::executablePath()));
    QString path = exe.filePath();
    // The extra 1 is the dot. Only the last extension goes, so "host.v2.exe" gives "host.v2.ini";
    // a name without one just gets ".ini" added.
    if (!exe.suffix().isEmpty())
        path.chop(exe.suffix().size() + 1);
    return path + QStringLiteral(".ini");
}

QString IniFilename()
{
    const QString &name = settingsFileName();
    return name.isEmpty() ? HostConfigFilename() : name;
}

// An empty name brings back the default from HostConfigFilename.
void SetIniFilename(const QString &fileName)
{
    settingsFileName() = fileName;
}
