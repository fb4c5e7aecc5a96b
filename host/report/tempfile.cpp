#include "host/report/tempfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace ym::report {

TempFile::TempFile(const QString &target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
        const QString candidate =
            info.absolutePath() + QStringLiteral("/.") + info.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                          QLatin1Char('0'));
        QFile file(candidate);
        // NewOnly: never take over a file that is there; the probe also proves the
        // folder writable before a long export starts.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_path = candidate;
        } else if (file.exists()) {
            continue;
        } else {
            m_error = file.errorString();
            break;
        }
    }
    if (m_path.isEmpty() && m_error.isEmpty())
        m_error = QStringLiteral("无法创建临时文件");
}

TempFile::~TempFile()
{
    if (!m_path.isEmpty() && !m_committed)
        QFile::remove(m_path);
}

bool TempFile::commit(const QString &target, QString *error)
{
    // rename() replaces a link at the target itself, never the file it points at.
    std::error_code ec;
    // Wide paths: on Windows a narrow one goes through the ANSI code page and loses
    // what it cannot spell.
    std::filesystem::rename(std::filesystem::path(m_path.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec) {
        *error = QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace ym::report
