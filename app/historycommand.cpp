/*
 * Exports the change history of a period to a workbook, with codes and field names worded as the
 * announcement list words them. historyCommand parses the arguments, opens the database and asks
 * the server for the rows, then loads the module just to read the texts of its list. The answer
 * becomes a record set, which writeWorkbook puts through a grid of its own to produce the file.
 * Each stage writes its own failure to `err`, so the caller only has to return the status.
 */
#include "app/historycommand.h"

#include "app/commanddate.h"
#include "app/commands/commandtable.h"
#include "app/database/hostdatabase.h"
#include "app/hostappearance.h"
#include "app/moduleloader.h"
#include "app/servedbackend.h"
#include "app/useridentity.h"
#include "host/report/exportexcel.h"
#include "host/report/gridcells.h"
#include "host/report/listtexts.h"
#include "host/server/history.h"
#include "host/server/server.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <iostream>
#include <optional>
#include <ostream>
#include <tuple>

namespace ym::app {

namespace {

struct Options
{
    server::ServerConfig config;
    QString user;
    QDate from, to;
    QString path;
};

// Reads the options by hand and writes the reason to `err` itself; the caller adds only the usage
// text.
std::optional<Options> parse(const QStringList &arguments, std::ostream &err)
{
    Options options;
    bool database = false, pg = false, user = false;
    QString from, to;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            positional << a;
            continue;
        }
        // Each option is mapped to the string it fills, so one piece of code below checks and
        // stores all the values. A new option needs a line here and a target that starts out
        // empty.
        QString *target = a == u"--database" ? &options.config.sqlitePath
                          : a == u"--pg"     ? &options.config.pgConnInfo
                          : a == u"--user"   ? &options.user
                          : a == u"--from"   ? &from
                          : a == u"--to"     ? &to
                                             : nullptr;
        if (target == nullptr) {
            err << "dovarn-host history：未知选项 " << a.toStdString() << "\n";
            return std::nullopt;
        }
        // A target that is already filled means the option was repeated: a second --from ends
        // here, with the same message as a missing or empty value.
        if (!target->isEmpty() || i + 1 == arguments.size() || arguments[i + 1].isEmpty()) {
            err << "dovarn-host history：" << a.toStdString() << " 需要一个值\n";
            return std::nullopt;
        }
        database = database || a == u"--database";
        pg = pg || a == u"--pg";
        user = user || a == u"--user";
        *target = arguments[++i];
    }
    // The three flags tell which options were actually given, apart from what the strings hold. A
    // returned text is a conflict; an empty one lets parsing go on.
    const QString conflict = completeConnection(options.config, options.user, pg, database, user);
    if (!conflict.isEmpty()) {
        err << "dovarn-host history：" << conflict.toStdString() << "\n";
        return std::nullopt;
    }
    // Holds the first problem found. The later checks run only while it is empty, so a wrong
    // number of files is reported ahead of a bad date.
    std::string wrong = positional.size() != 1 ? "需要一个要写入的文件 FILE.xlsx" : "";
    options.from = parseCommandDate(from);
    options.to = parseCommandDate(to);
    // The tuples hold pointers, so the loop tests the dates stored in `options` and can quote the
    // text they came from.
    for (const auto &[text, date, name] :
         {std::tuple{&from, &options.from, "--from"}, std::tuple{&to, &options.to, "--to"}})
        if (wrong.empty() && !date->isValid())
            wrong = QStringLiteral("%1 的值“%2”不是有效的日期，应为 yyyy-MM-dd")
                        .arg(QLatin1String(name), *text)
                        .toStdString();
    // Both dates are known to be valid here. Equal dates pass and give a period of one day.
    if (wrong.empty() && options.to < options.from)
        wrong = "--to 早于 --from";
    if (!wrong.empty()) {
        err << "dovarn-host history：" << wrong << "\n";
        return std::nullopt;
    }
    options.path = positional.front();
    return options;
}

// The workbook's columns: the field name, its title, and for codes their texts.
struct Column
{
    const char *field;
    const char *title;
    int width;
};
// The order here is the order of the columns in the workbook. writeWorkbook picks the special
// treatment of a column by its field name, so a renamed field must be changed there too.
constexpr Column kColumns[] = {
    {"D_XGSJ", "修改时间", 150},  {"VC_XGR", "修改人", 100},  {"VC_CZLX", "操作", 50},
    {"VC_ISIN", "市场代码", 120}, {"L_SCLB", "市场类别", 80}, {"D_WYRQ", "违约日期", 100},
    {"L_CLBZ", "处理标志", 80},   {"VC_ZD", "字段", 140},     {"VC_XGQ", "修改前", 160},
    {"VC_XGH", "修改后", 160},
};

bool noList(void *, QString &)
{
    return false; // the list's columns are wanted, not its rows
}

// How the list shows its fields, read from the module's own list: the workbook then
// names markets, users, codes and fields as the list does. The texts may point into
// the module (its literals), so it stays loaded as long as they are used.
struct ModuleListTexts
{
    // The order of these members matters: they are destroyed in reverse, so the texts go first,
    // then the module they may point into, and the appearance block last.
    std::unique_ptr<HostAppearanceBlock> appearance;
    LoadedModule module;
    report::ListTexts texts;
};

// Needs the data service: the list fills its codes from the dictionaries. False with
// the reason in *error.
bool readListTexts(ModuleListTexts &list, QString *error)
{
    // The block has to exist before the module is loaded, as the module takes its colours from it.
    list.appearance = HostAppearanceBlock::publish(error);
    if (!list.appearance || !LoadModule(QString(), list.module, error))
        return false;
    QWidget container;
    // A QPointer turns null when its widget is destroyed, so neither the search below nor the
    // later delete can meet a stale pointer.
    const QPointer<QWidget> frame =
        list.module.SHOW_Showdovarn_List(&container, 1, &noList, nullptr);
    const auto *grid =
        frame ? frame->findChild<ui::TDBGridEh *>(QStringLiteral("DBGridEh1")) : nullptr;
    if (!grid) {
        *error = QStringLiteral("模块没有提供公告列表");
        return false;
    }
    // The texts must be taken before the frame is deleted, because the grid is found inside it and
    // goes with it.
    list.texts = report::ListTexts(*grid);
    delete frame.data();
    // The list shows its amounts (EN_ fields) with thousands separators and four
    // places once loaded; this one has loaded nothing.
    for (const server::HistoryField &field : server::historyFields())
        if (QLatin1String(field.name).startsWith(QLatin1String("EN_")))
            list.texts.setNumberFormat(QString::fromLatin1(field.name),
                                       QStringLiteral("#,##0.0000"));
    return true;
}

// Writes the answer's rows through a grid, so the file is the list's export's kind.
bool writeWorkbook(const ado::RecordSetPtr &records, const report::ListTexts &texts,
                   const Options &options, std::ostream &err)
{
    // Data set, source and grid are declared in the order they depend on each other, so the grid
    // is destroyed before what it reads from.
    ui::TADODataSet dataSet;
    dataSet.setRecordset(records);
    // In this format "mm" is the month and "nn" the minutes. FindField can return null, hence the
    // test.
    if (ui::TField *time = dataSet.FindField(QStringLiteral("D_XGSJ")))
        time->setDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    ui::TDataSource source;
    source.setDataSet(&dataSet);
    ui::TDBGridEh grid;
    grid.setDataSource(&source);
    for (const Column &c : kColumns) {
        const QString name = QString::fromLatin1(c.field);
        ui::TColumnEh *column = grid.AddColumn(name);
        column->setTitleCaption(QString::fromUtf8(c.title));
        column->setWidth(c.width);
        // The key list and the pick list are parallel: a stored field name is looked up in the
        // first and shown as the title at the same place in the second.
        if (name == u"VC_ZD") {
            column->setKeyList(texts.fields());
            column->setPickList(texts.titles());
        } else if (name == u"VC_XGR") {
            // The list's texts are keyed by the list's own fields, so the names for VC_XGR are
            // borrowed from VC_LLR.
            column->setKeyList(texts.codes(QStringLiteral("VC_LLR")));
            column->setPickList(texts.codeTexts(QStringLiteral("VC_LLR")));
        } else if (name == u"L_SCLB" || name == u"L_CLBZ") {
            column->setKeyList(texts.codes(name));
            column->setPickList(texts.codeTexts(name));
        } else if (name == u"VC_XGQ" || name == u"VC_XGH") {
            // Values as the list shows them: codes as their texts, amounts formatted.
            column->OnGetCellParams = [&dataSet, &texts](ui::TColumnEh &, bool,
                                                         ui::TCellParams &params) {
                // The field named in the same row decides how the old and new values read, so
                // these two columns cannot have one fixed pick list. In a row for an EN_ field,
                // 1234.5 reads as 1,234.5000; in a row for L_CLBZ the code becomes its text. This
                // relies on the data set standing on the row whose cell is being asked for.
                if (const ui::TField *changed = dataSet.FindField(QStringLiteral("VC_ZD")))
                    params.Text = texts.shown(changed->AsString(), params.Text);
            };
        }
    }

    const QString title =
        QStringLiteral("债券违约公告修改记录 %1 至 %2")
            .arg(options.from.toString(Qt::ISODate), options.to.toString(Qt::ISODate));
    const report::ExportResult result = report::WriteXlsx(
        report::GridCells(grid, false), options.path, title, QStringLiteral("修改记录"));
    if (!result.ok)
        err << "dovarn-host history：" << result.error.toStdString() << "\n";
    return result.ok;
}

} // namespace

int historyCommand(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    const std::optional<Options> options = parse(arguments, err);
    if (!options) {
        err << CommandUsage("history");
        return HistoryUsageError;
    }
    QString openError;
    // No question is passed, so a known file that is missing ends the command with an error
    // instead of being created.
    const std::unique_ptr<server::Server> server = OpenHostDatabase(options->config, &openError);
    if (!server) {
        err << "dovarn-host history：无法打开数据库：" << openError.toStdString() << "\n";
        return 1;
    }
    server->setCurrentUser(options->user);
    // The dates go into the XML as ISO text of valid dates, digits and hyphens only, so they need
    // no escaping.
    const server::Answer answer =
        server->call("ymDovarn_HistoryList",
                     "<param dtpBegin=\"" + options->from.toString(Qt::ISODate).toStdString() +
                         "\" dtpEnd=\"" + options->to.toString(Qt::ISODate).toStdString() + "\"/>");
    if (answer.status < 0) {
        err << "dovarn-host history：" << answer.error << "\n";
        return 1;
    }
    // Declared outside the block below because the texts, and the module behind them, are still
    // needed when the workbook is written. The backend is needed only while the list fills its
    // codes, and ends with the block.
    ModuleListTexts list;
    {
        const ServedBackend backend(*server);
        QString why;
        if (!readListTexts(list, &why)) {
            err << "dovarn-host history：" << why.toStdString() << "\n";
            return 1;
        }
    }
    std::string error;
    const ado::RecordSetPtr records = XmlToRecordSet(answer.xml, &error);
    if (!records) {
        err << "dovarn-host history：服务器的应答无法读取：" << error << "\n";
        return 1;
    }
    // writeWorkbook has already reported the reason.
    if (!writeWorkbook(records, list.texts, *options, err))
        return 1;
    out << "已写入 " << records->recordCount() << " 行修改记录到：" << options->path.toStdString()
        << "\n";
    return 0;
}

int runHistoryCommand(int argc, char **argv)
{
    // Set without looking at the environment, unlike the stats command, and before QApplication,
    // which reads it when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // Leaves what follows "history"; with a single argument the minimum is 1 and the list simply
    // becomes empty.
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    return historyCommand(arguments, std::cout, std::cerr);
}

} // namespace ym::app
