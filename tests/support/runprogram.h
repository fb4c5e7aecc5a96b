#pragma once

// A program run as a script runs it, for the tests of the command line: on the
// offscreen platform, with the variables given added to the environment, its exit
// status and both outputs as UTF-8 text once it has ended (the test fails when it
// has not ended in time).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ym::test {

struct Ran
{
    int exitCode = -1;
    QString out, err;
};

inline Ran runProgram(const QString &program, const QStringList &arguments,
                      const std::vector<std::pair<QString, QString>> &variables = {},
                      int timeoutMs = 120000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << program.toStdString();
    // Lines as the tests compare them: a Windows program ends its lines in CR LF.
    auto text = [](const QByteArray &bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    return {process.exitCode(), text(process.readAllStandardOutput()),
            text(process.readAllStandardError())};
}

} // namespace ym::test
