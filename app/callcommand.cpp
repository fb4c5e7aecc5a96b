#include "app/callcommand.h"

#include "app/servedbackend.h"
#include "app/useridentity.h"

#include "host/server/server.h"
#include "host/tb/dataservice.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <iostream>
#include <optional>
#include <ostream>

namespace ym::app {

namespace {

const char *const kUsage =
    "usage: dovarn-host call [--database FILE | --pg CONNINFO] [--user NAME] METHOD PARAMS\n"
    "  FILE      the embedded database (default: the user's data folder)\n"
    "  CONNINFO  PostgreSQL connection keywords, e.g. \"host=/run/pg port=5432 dbname=dovarn "
    "user=ym\";\n"
    "            the password comes from PGPASSWORD or ~/.pgpass, never from here\n"
    "  METHOD    a business method, e.g. ymDovarn_List\n"
    "  PARAMS    its parameter document, e.g. '<param ywlb=\"1\" Sclb=\"0\" "
    "dtpBegin=\"2024-01-01\" dtpEnd=\"2024-12-31\"/>'\n";

struct Options
{
    ym::server::ServerConfig config;
    QString user;
    QString method;
    QString params;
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
            err << "dovarn-host call: unknown option " << a.toStdString() << "\n";
            return std::nullopt;
        }
        if (*seen || i + 1 == arguments.size()) {
            err << "dovarn-host call: " << a.toStdString()
                << (*seen ? " given twice\n" : " needs a value\n");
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
        err << "dovarn-host call: " << conflict.toStdString() << "\n";
        return std::nullopt;
    }
    if (positional.size() != 2) {
        err << "dovarn-host call: expected METHOD and PARAMS\n";
        return std::nullopt;
    }
    options.method = positional[0];
    options.params = positional[1];
    return options;
}

// The error line stays one line whatever the text holds.
std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

int callCommand(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    const std::optional<Options> options = parse(arguments, err);
    if (!options) {
        err << kUsage;
        return CallUsageError;
    }

    QString openError;
    const std::unique_ptr<ym::server::Server> server =
        ym::server::Server::open(options->config, &openError);
    if (!server) {
        out << "status=" << ym::server::Status::DatabaseError << "\n"
            << "error=" << oneLine(openError.toStdString()) << "\n";
        return 1;
    }
    server->setCurrentUser(options->user);

    // Through the host's data service, as the module's own calls go.
    ym::Variant result;
    std::string error;
    std::int32_t status = 0;
    {
        const ServedBackend backend(*server);
        status = BussinessMethod(options->method.toStdString(), options->params.toStdString(),
                                 result, error);
    }

    out << "status=" << status << "\n"
        << "error=" << oneLine(error) << "\n";
    if (status >= 0 && !result.isNull()) {
        const std::string xml = result.toString();
        out << xml;
        if (!xml.empty() && xml.back() != '\n')
            out << "\n";
    }
    out.flush();
    return status >= 0 ? 0 : 1;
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
            err << "dovarn-host call: argument " << i + 1 << " is not valid UTF-8\n" << kUsage;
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
