#include "app/callcommand.h"

#include "app/commands/commandtable.h"
#include "app/database/hostdatabase.h"
#include "app/servedbackend.h"
#include "app/useridentity.h"

#include "host/server/server.h"
#include "host/tb/dataservice.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

namespace ym::app {

namespace {

struct Options
{
    ym::server::ServerConfig config;
    QString user;
    QString method;
    QString params;
    bool fromInput = false; // "-": the calls come from standard input
};

std::optional<Options> parse(const QStringList &arguments, std::ostream &err)
{
    Options options;
    bool database = false, pg = false, user = false;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!positional.isEmpty() || !a.startsWith(QStringLiteral("--"))) {
            positional << a;
            continue;
        }
        bool *seen = a == u"--database" ? &database
                     : a == u"--pg"     ? &pg
                     : a == u"--user"   ? &user
                                        : nullptr;
        if (seen == nullptr) {
            err << "dovarn-host call：未知选项 " << a.toStdString() << "\n";
            return std::nullopt;
        }
        if (*seen || i + 1 == arguments.size()) {
            err << "dovarn-host call：" << a.toStdString()
                << (*seen ? " 给出了两次\n" : " 需要一个值\n");
            return std::nullopt;
        }
        *seen = true;
        const QString value = arguments[++i];
        if (a == u"--database")
            options.config.sqlitePath = value;
        else if (a == u"--pg")
            options.config.pgConnInfo = value;
        else
            options.user = value;
    }
    const QString conflict = completeConnection(options.config, options.user, pg, database, user);
    if (!conflict.isEmpty()) {
        err << "dovarn-host call：" << conflict.toStdString() << "\n";
        return std::nullopt;
    }
    if (positional == QStringList{QStringLiteral("-")}) {
        options.fromInput = true;
        return options;
    }
    if (positional.size() != 2) {
        err << "dovarn-host call：需要 METHOD 和 PARAMS 两个参数，或 -\n";
        return std::nullopt;
    }
    options.method = positional[0];
    options.params = positional[1];
    return options;
}

// The error line stays one line whatever the text holds.
std::string oneLine(std::string text)
{
    // Each break character becomes one blank, so the length stays the same: "a\r\nb" comes out as
    // a, two blanks, b.
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// "status=N", "error=TEXT" and the answer's XML when there is one, each ending a line.
void printAnswer(std::int32_t status, const std::string &error, const ym::Variant &result,
                 std::ostream &out)
{
    out << "status=" << status << "\n"
        << "error=" << oneLine(error) << "\n";
    if (status >= 0 && !result.isNull()) {
        const std::string xml = result.toString();
        out << xml;
        if (!xml.empty() && xml.back() != '\n')
            out << "\n";
    }
    out.flush();
}

// Runs one call through the host's data service, as the module's own calls go, and
// prints its status, its error and its answer. Answers whether it succeeded.
bool runCall(const std::string &method, const std::string &params, std::ostream &out)
{
    ym::Variant result;
    std::string error;
    const std::int32_t status = BussinessMethod(method, params, result, error);
    printAnswer(status, error, result, out);
    return status >= 0;
}

// The calls of standard input, one a line, each answered before the next is read (a
// script may wait for one answer before it writes the next call). A line that is no
// call is answered as a bad parameter and the rest go on.
bool runCallsFromInput(std::istream &in, std::ostream &out)
{
    bool allSucceeded = true;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::string where = "第 " + std::to_string(number) + " 行";
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded =
            utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
        const qsizetype tab = decoded.indexOf(u'\t');
        std::string refusal;
        if (utf8.hasError())
            refusal = where + "不是有效的 UTF-8 文本";
        else if (tab <= 0)
            refusal = where + "应为 方法名、制表符、参数文档";
        if (!refusal.empty()) {
            printAnswer(ym::server::Status::BadParameter, refusal, ym::Variant(), out);
            allSucceeded = false;
            continue;
        }
        allSucceeded =
            runCall(decoded.left(tab).toStdString(), decoded.mid(tab + 1).toStdString(), out) &&
            allSucceeded;
    }
    return allSucceeded;
}

} // namespace

int callCommand(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    return callCommand(arguments, std::cin, out, err);
}

int callCommand(const QStringList &arguments, std::istream &in, std::ostream &out,
                std::ostream &err)
{
    const std::optional<Options> options = parse(arguments, err);
    if (!options) {
        err << CommandUsage("call");
        return CallUsageError;
    }

    QString openError;
    const std::unique_ptr<ym::server::Server> server =
        OpenHostDatabase(options->config, &openError);
    if (!server) {
        out << "status=" << ym::server::Status::DatabaseError << "\n"
            << "error=" << oneLine(openError.toStdString()) << "\n";
        return 1;
    }
    server->setCurrentUser(options->user);

    const ServedBackend backend(*server);
    const bool succeeded = options->fromInput ? runCallsFromInput(in, out)
                                              : runCall(options->method.toStdString(),
                                                        options->params.toStdString(), out);
    return succeeded ? 0 : 1;
}

int callCommand(const std::vector<std::string_view> &arguments, std::ostream &out,
                std::ostream &err)
{
    QStringList decoded;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        decoded << utf8(
            QByteArrayView(arguments[i].data(), static_cast<qsizetype>(arguments[i].size())));
        if (utf8.hasError()) {
            err << "dovarn-host call：第 " << i + 1 << " 个参数不是有效的 UTF-8 文本\n"
                << CommandUsage("call");
            return CallUsageError;
        }
    }
    return callCommand(decoded, out, err);
}

int runCallCommand(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
#ifdef Q_OS_WIN
    // Windows gives the command line as UTF-16, which Qt's argument list holds whole;
    // argv has it in the ANSI code page, which cannot spell every character.
    QStringList arguments = QCoreApplication::arguments();
    arguments.remove(0, std::min<qsizetype>(2, arguments.size()));
    return callCommand(arguments, std::cout, std::cerr);
#else
    // The bytes as given: Qt's own argument list has already replaced what is not
    // UTF-8.
    const std::vector<std::string_view> arguments(argv + std::min(2, argc), argv + argc);
    return callCommand(arguments, std::cout, std::cerr);
#endif
}

} // namespace ym::app
