#pragma once

// Runs one of the Linux programs that read back what a test wrote: the workbook
// reader on openpyxl (YM_XLSX_READER) and poppler's pdftotext. A Windows test under
// Wine cannot start a Linux program and wait for it, so there the request goes
// through a folder (YM_READBACK_DIR, set by scripts/windows-tests.sh) that the test
// script's bridge (scripts/windows-readback.py) watches: it runs the program on the
// Linux side, with the Windows paths among the arguments as Linux paths, and answers
// with the exit code and the output.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUuid>

namespace ym::testsupport {

struct ReadBack
{
    bool finished = false; // false: it did not run or did not end in time (err says why)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

#ifdef Q_OS_WIN

inline ReadBack RunReader(const QString &program, const QStringList &arguments,
                          int timeoutMs = 60000)
{
    ReadBack result;
    const QString folder = qEnvironmentVariable("YM_READBACK_DIR");
    if (folder.isEmpty()) {
        result.err = "YM_READBACK_DIR is not set: the Windows tests read back their files "
                     "through scripts/windows-tests.sh";
        return result;
    }
    const QDir dir(folder);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject request{{QStringLiteral("program"), program},
                        {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    // Written under another name and renamed: the bridge never reads half a request.
    const QString pending = dir.filePath(id + QStringLiteral(".part"));
    {
        QFile file(pending);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(request).toJson()) < 0) {
            result.err = "cannot write the read-back request in " + folder.toUtf8();
            return result;
        }
    }
    QFile::rename(pending, dir.filePath(id + QStringLiteral(".request")));
    const QString answerPath = dir.filePath(id + QStringLiteral(".answer"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(answerPath)) {
        if (deadline.hasExpired()) {
            result.err = "no answer from the read-back bridge in " + folder.toUtf8();
            return result;
        }
        QThread::msleep(20);
    }
    QFile file(answerPath);
    file.open(QIODevice::ReadOnly);
    const QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QFile::remove(answerPath);
    result.finished = answer[QStringLiteral("finished")].toBool();
    result.exitCode = answer[QStringLiteral("exit")].toInt(-1);
    result.out = QByteArray::fromBase64(answer[QStringLiteral("out")].toString().toLatin1());
    result.err = QByteArray::fromBase64(answer[QStringLiteral("err")].toString().toLatin1());
    return result;
}

#else

inline ReadBack RunReader(const QString &program, const QStringList &arguments,
                          int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    ReadBack result;
    result.finished = process.waitForFinished(timeoutMs);
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (!result.finished)
        result.err += process.errorString().toUtf8();
    return result;
}

#endif

} // namespace ym::testsupport
