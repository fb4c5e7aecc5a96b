/*
 * Copies the bond master between a database and a file, and sets up an embedded database for init.
 * securitiesCommand settles the words first, opens the server, sets the user and then takes one of
 * two ways. Export fetches the records through a business call, and writeMaster lays them out as
 * CSV or workbook; import opens the file as a table and leaves the rows to importSecurities.
 * initEmbeddedDatabase stands apart from these and gets its result by opening a server on the
 * given path.
 */
#include "app/commands/securitiescommand.h"

#include "app/commands/importcommand.h"
#include "app/useridentity.h"
#include "host/server/importing.h"
#include "host/server/migrations.h"
#include "host/server/server.h"
#include "platform/ado/rowsetxml.h"

#include <QFileInfo>

#include <xlsxwriter.h>

#include <fstream>
#include <memory>
#include <ostream>

namespace ym::app {

namespace {

// The securities' fields in the layout's column order.
constexpr const char *kFields[] = {"l_zqnm", "vc_zqdm", "vc_isin", "vc_zqmc", "vc_zqjc",
                                   "l_sclb", "vc_scbm", "ZQLB",    "vc_jsbz", "vc_fxr"};

// Quotes a field just when it holds a comma, a quote or a line break, and doubles the quotes
// inside: A "B",C becomes "A ""B"",C".
std::string csvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Frees the workbook if an exception leaves writeMaster before workbook_close, which frees it
// itself.
struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// Writes the record set in the layout: .csv as UTF-8 with a byte order mark (which
// Excel needs to read it as UTF-8), anything else as a workbook.
QString writeMaster(ado::RecordSet &rows, const QString &path)
{
    // Captions and kFields are matched by position, so the two must agree in length and order, or
    // values land under the wrong heading.
    const std::vector<std::string> &captions = server::securityCaptions();
    const bool csv =
        QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
    if (csv) {
        // Binary mode keeps each "\r\n" below as two bytes; in text mode Windows would add another
        // carriage return.
        std::ofstream out(QFileInfo(path).filesystemAbsoluteFilePath(), std::ios::binary);
        out << "\xEF\xBB\xBF";
        for (std::size_t c = 0; c < captions.size(); ++c)
            out << (c ? "," : "") << captions[c];
        out << "\r\n";
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            for (std::size_t c = 0; c < std::size(kFields); ++c) {
                const Variant value = rows.value(kFields[c]);
                out << (c ? "," : "") << (value.isNull() ? "" : csvField(value.toString()));
            }
            out << "\r\n";
        }
        // Closing before the test flushes what is still buffered, so a full disk shows in the
        // stream's state, along with a failed open or an earlier failed write.
        out.close();
        return out ? QString() : QStringLiteral("无法写入文件“%1”").arg(path);
    }
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(name.constData()));
    if (!workbook)
        return QStringLiteral("无法写入文件“%1”").arg(path);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "债券主数据");
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    for (std::size_t c = 0; c < captions.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c].c_str(), bold);
        // Index 3 is vc_zqmc, which gets a wider column than the others.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), c == 3 ? 48 : 14, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t r = 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext(), ++r) {
        for (std::size_t c = 0; c < std::size(kFields); ++c) {
            const Variant value = rows.value(kFields[c]);
            if (value.isNull())
                continue;
            // Integers become numeric cells; other values go in as text, so a code such as 010107
            // keeps its leading zero.
            if (value.type() == Variant::Type::Integer)
                worksheet_write_number(sheet, r, lxw_col_t(c), double(value.integer()), nullptr);
            else
                worksheet_write_string(sheet, r, lxw_col_t(c), value.toString().c_str(), nullptr);
        }
    }
    // The library writes the file here, so a path that cannot be written is reported now and not
    // by workbook_new. The call frees the workbook even on failure, hence release(): the deleter
    // must not free it again.
    const lxw_error status = workbook_close(workbook.release());
    return status == LXW_NO_ERROR ? QString()
                                  : QStringLiteral("无法写入文件“%1”：%2")
                                        .arg(path, QString::fromUtf8(lxw_strerror(status)));
}

} // namespace

std::string fillMasterHint(const QString &connection)
{
    return "债券主数据为空，在导入债券违约公告之前请先导入债券主数据：\n  dovarn-host admin " +
           connection.toStdString() +
           " securities import 债券主数据.xlsx\n（表格式见 docs/securities-example.xlsx，"
           "也可以是另一数据库用 securities export 导出的文件）";
}

int securitiesCommand(const server::ServerConfig &config, const QString &user,
                      const QStringList &words, QString *usage, std::ostream &out,
                      std::ostream &err)
{
    const QString command = words.value(0);
    bool update = false, dryRun = false;
    QString file;
    // The two options are accepted for import alone, so "export --update" ends in the last branch,
    // as does a second file name.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i] == u"--update" && command == u"import")
            update = true;
        else if (words[i] == u"--dry-run" && command == u"import")
            dryRun = true;
        else if (!words[i].startsWith(QStringLiteral("--")) && file.isEmpty())
            file = words[i];
        else {
            *usage = QStringLiteral("多余的参数 ") + words[i];
            return 2;
        }
    }
    if ((command != u"import" && command != u"export") || file.isEmpty()) {
        *usage = QStringLiteral("需要 securities import FILE 或 securities export FILE");
        return 2;
    }

    QString error;
    const std::unique_ptr<server::Server> server = server::Server::open(config, &error);
    if (!server) {
        err << "dovarn-host admin：无法打开数据库：" << error.toStdString() << "\n";
        return 1;
    }
    server->setCurrentUser(user);

    if (command == u"export") {
        const server::Answer answer = server->call("Stock_List", R"(<param ZQLB="" SCLB=""/>)");
        std::string readError;
        // A refused call leaves rows null without parsing, so one test covers both failures, and
        // the status then tells which message to print.
        const ado::RecordSetPtr rows =
            answer.status < 0 ? nullptr : ado::tryReadRowsetXml(answer.xml, &readError);
        if (!rows) {
            err << "dovarn-host admin：" << (answer.status < 0 ? answer.error : readError) << "\n";
            return 1;
        }
        if (const QString failed = writeMaster(*rows, file); !failed.isEmpty()) {
            err << "dovarn-host admin：" << failed.toStdString() << "\n";
            return 1;
        }
        out << "已导出 " << rows->recordCount() << " 只证券到：" << file.toStdString() << "\n";
        return 0;
    }

    // Asked after the user is set and before the file is opened, so a user without the right gets
    // that answer whatever the file holds.
    if (const server::Answer right = server::mayImportSecurities(*server); right.status < 0) {
        err << "dovarn-host admin：" << right.error << "\n";
        return 1;
    }
    std::string readError;
    const tabular::TableReaderPtr table = tabular::openTable(file.toStdString(), {}, &readError);
    if (!table) {
        err << "dovarn-host admin：" << readError << "\n";
        return 1;
    }
    server::ImportOptions options;
    options.updateExisting = update;
    options.write = !dryRun;
    options.progress = terminalProgress;
    return printImportReport(server::importSecurities(*server, *table, options), dryRun, out, err);
}

int initEmbeddedDatabase(const QString &path, bool sample, std::ostream &out, std::ostream &err)
{
    // Has to be read before Server::open, which creates a missing file; afterwards a new database
    // would look like an old one.
    const bool existed = QFileInfo::exists(path);
    server::ServerConfig config;
    config.backend = server::ServerConfig::Backend::SQLite;
    config.sqlitePath = path;
    config.creator = osLoginName();
    config.sampleOnCreate = sample;
    QString error;
    const std::unique_ptr<server::Server> server = server::Server::open(config, &error);
    if (!server) {
        err << "dovarn-host admin：无法打开数据库：" << error.toStdString() << "\n";
        return 1;
    }
    // An existing database does not get the sample even when it is asked for; the message says so,
    // and the status is still 0.
    if (existed) {
        out << "数据库“" << path.toStdString() << "”已存在，结构已是最新（版本 "
            << server::latestSchemaVersion() << "），数据未作更改"
            << (sample ? "；已有的数据库不写入示例数据" : "") << "\n";
        return 0;
    }
    out << "已建立数据库“" << path.toStdString() << "”（结构版本 " << server::latestSchemaVersion()
        << "）和字典；用户“" << config.creator.toStdString() << "”拥有全部权限"
        << (sample ? "，并写入了示例数据" : "；登记簿为空") << "\n";
    if (!sample)
        out << fillMasterHint(QStringLiteral("--database ") + path) << "\n";
    return 0;
}

} // namespace ym::app
