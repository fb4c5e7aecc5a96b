/*
 * Runs one report from the command line to a written file and turns the outcome into an exit
 * status. runReportCommand builds the application object and parses the arguments, then runReport
 * opens the host, loads the module, has it build its list in a container that is never shown,
 * refreshes that list, narrows and sorts it, and prints or exports it. Message boxes are answered
 * by a presenter that notes failures in one flag, which is read after the refresh and again at the
 * end. The order matters: the filter and sort need loaded records, and the list must be gone
 * before the module is.
 */
#include "app/reportcommands.h"

#include "app/commands/commandoptions.h"
#include "app/commands/commandtable.h"
#include "app/commands/reportscope.h"
#include "app/hostmainwindow.h"
#include "app/moduleloader.h"
#include "host/dll/ymcommon.h"
#include "host/lib/msgbox.h"
#include "host/report/printaction.h"
#include "host/report/reportui.h"
#include "host/tb/dataservice.h"
#include "host/tb/libproc.h"
#include "host/tb/xmloperator.h"
#include "platform/ado/searchcriteria.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/dbgrideh.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

namespace ym::app {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTitle = QStringLiteral("债券违约公告");

// Everything one run needs. It derives from ReportScope so that the same object can be handed to
// ReportHost::open.
struct ReportOptions : ReportScope
{
    bool print = false;
    QString modulePath;
    QString file;
    QString sort, name, code; // the list's sort column and filter texts
    bool descending = false;
};

// Checks run from the general to the particular and stop at the first failure, whose text goes to
// *error; the caller adds the usage text. Nothing is opened here, so a bad command line costs no
// database connection.
std::optional<ReportOptions> parse(const QStringList &arguments, bool print, QString *error)
{
    ReportOptions options;
    options.print = print;
    ReportScopeOptions scope;
    QString pdf;
    QStringList positional;
    if (!scanCommandOptions(arguments,
                            {{{"--database", &scope.database},
                              {"--pg", &scope.pg},
                              {"--user", &scope.user},
                              {"--module", &options.modulePath},
                              {"--market", &scope.market},
                              {"--from", &scope.from},
                              {"--to", &scope.to},
                              {"--pdf", &pdf},
                              {"--sort", &options.sort},
                              {"--name", &options.name},
                              {"--code", &options.code}},
                             {{"--desc", &options.descending}}},
                            &positional, error))
        return std::nullopt;
    if (!print && !pdf.isEmpty()) { // the printed report's option only
        *error = QStringLiteral("未知选项 --pdf");
        return std::nullopt;
    }
    std::optional<ReportScope> taken = takeReportScope(scope, error);
    if (!taken)
        return std::nullopt;
    // Only the base part is assigned: the module path, sort column and filter texts were already
    // written into options by the scan and must survive.
    static_cast<ReportScope &>(options) = std::move(*taken);
    // A direction means nothing without a column, so it is refused instead of being ignored.
    if (options.descending && options.sort.isEmpty()) {
        *error = QStringLiteral("--desc 需要与 --sort 同用");
        return std::nullopt;
    }

    const QString suffix = print ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    if (print) {
        if (!positional.isEmpty()) {
            *error = QStringLiteral("多余的参数 %1").arg(positional.first());
            return std::nullopt;
        }
        options.file = pdf;
        if (options.file.isEmpty()) {
            *error = QStringLiteral("缺少 --pdf FILE.pdf");
            return std::nullopt;
        }
    } else {
        // Exactly one file is wanted. With two, value(1) names the second as the surplus one: for
        // "a.xlsx b.xlsx" the message shows b.xlsx.
        if (positional.size() != 1) {
            *error = positional.isEmpty()
                         ? QStringLiteral("缺少要写入的文件（FILE.xlsx）")
                         : QStringLiteral("多余的参数 %1").arg(positional.value(1));
            return std::nullopt;
        }
        options.file = positional.first();
    }
    // Only the last extension counts, in either case: "r.XLSX" passes for an export, while
    // "r.xlsx.bak" has the suffix "bak" and is refused.
    if (QFileInfo(options.file).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("%1 的扩展名应为 .%2").arg(options.file, suffix);
        return std::nullopt;
    }
    return options;
}

// The markets of the host's dictionary, key to caption; "0" is every market.
QString marketCaption(const QString &key)
{
    // This key is answered here without asking the dictionary.
    if (key == u"0")
        return QStringLiteral("<全部>");
    if (auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems")) {
        const QString name = QStringLiteral("交易市场");
        QStringList keys, captions;
        fill(&name, &keys, &captions);
        // The two lists run in parallel, so the position of the key is the position of its
        // caption; the bounds check covers a caption list shorter than the keys.
        const qsizetype at = keys.indexOf(key);
        if (at >= 0 && at < captions.size())
            return captions[at];
    }
    // Empty stands both for an unknown key and for a dictionary function that was not found;
    // runReport refuses either.
    return {};
}

// The list's parameter document, as the window's filter bar builds it.
struct ListParams
{
    QString market;
    QDate from, to;

    // The list calls this with the pointer given beside it at creation, so self must be a
    // ListParams that outlives the list. The document is built afresh on each call, with the dates
    // as text such as 2024-05-20.
    static bool callback(void *self, QString &params)
    {
        const auto &p = *static_cast<const ListParams *>(self);
        TXMLOperator document(QStringLiteral("<param/>"));
        document.SetElement(QString(), {"ywlb", "Sclb", "dtpBegin", "dtpEnd"},
                            {ym::Variant(1), GetVarValue(p.market),
                             GetVarValue(p.from.toString(kDateFormat)),
                             GetVarValue(p.to.toString(kDateFormat))});
        params = document.Xml();
        return true;
    }
};

// Answers the failure status itself, so that a caller can report and leave in one statement.
int fail(const QString &text)
{
    std::cerr << "dovarn-host：" << text.toStdString() << "\n";
    return 1;
}

// Sorts and narrows the loaded list as the window's title click and filter bar do;
// an error text when the column is not the list's.
QString applyListOptions(QWidget &frame, const ReportOptions &options)
{
    auto *grid = frame.findChild<ui::TDBGridEh *>();
    ui::TADODataSet *dataSet = grid ? grid->DataSet() : nullptr;
    // Covers a frame without a grid, a grid without a data set and a data set not yet open, which
    // is why the refresh has to come first.
    if (!dataSet || !dataSet->Active())
        return QStringLiteral("模块的列表没有可排序或筛选的记录");
    if (!options.name.isEmpty() || !options.code.isEmpty()) {
        QStringList criteria;
        if (!options.name.isEmpty())
            criteria << QString::fromStdString(
                ado::nameSearchCriteria("VC_ZQJC", options.name.toStdString()));
        if (!options.code.isEmpty())
            criteria << QString::fromStdString(
                ado::codeSearchCriteria("VC_ZQDM", options.code.toStdString()));
        // Each criterion gets its own parentheses, so an "or" inside one cannot spill into the
        // next: A and B become "(A) and (B)", and A alone becomes "(A)".
        dataSet->setFilter(u'(' + criteria.join(QStringLiteral(") and (")) + u')');
        dataSet->setFiltered(true);
    }
    if (options.sort.isEmpty())
        return {};
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        ui::TColumnEh &column = *grid->Column(i);
        // A column is named either by its exact title or by its field name in any case; the first
        // match from the left is taken.
        if (column.TitleCaption() != options.sort &&
            column.FieldName().compare(options.sort, Qt::CaseInsensitive) != 0)
            continue;
        // Sorting goes through the grid's own title handler, so a column can be sorted only if
        // that handler is set and the column has a field.
        if (!grid->OnTitleBtnClick || !column.Field())
            return QStringLiteral("列表不能按“%1”排序").arg(options.sort);
        // A click, and a second one when the first sorted the other way.
        const auto wanted =
            options.descending ? ui::TSortMarker::Descending : ui::TSortMarker::Ascending;
        // The marker is tested before each click, so a column already sorted as wanted gets none.
        // If descending is wanted and the first click sorts ascending, the second turns it round;
        // the limit of two keeps a column that never shows the marker from looping forever.
        for (int click = 0; click < 2 && column.SortMarker() != wanted; ++click)
            grid->OnTitleBtnClick(*grid, i, column);
        return {};
    }
    return QStringLiteral("--sort 的值“%1”不是列表中的列").arg(options.sort);
}

int runReport(const ReportOptions &options)
{
    QString error;
    // Declared first and therefore destroyed last, after the module, the list and the message
    // presenter that work while it is open.
    const std::unique_ptr<ReportHost> host = ReportHost::open(options, &error);
    if (!host)
        return fail(error);

    // No boxes without a window: failures to standard error (the command then
    // fails), other messages to standard output; every question is answered No.
    bool failed = false;
    ScopedMsgBoxPresenter boxes([&failed](const QString &text, const QString &caption, int flags) {
        // The flags hold the buttons in the low four bits and the icon in the next four, hence the
        // two masks.
        const int icon = flags & 0xF0;
        if (icon == MsgBoxFlags::IconError || icon == MsgBoxFlags::IconWarning) {
            failed = true;
            std::cerr << "dovarn-host：" << caption.toStdString() << "：" << text.toStdString()
                      << "\n";
        } else {
            // A question's statement without the question (it is answered No).
            const QString statement = (flags & 0xF) == MsgBoxFlags::Ok
                                          ? text
                                          : text.section(QStringLiteral("\n\n"), 0, 0);
            std::cout << statement.toStdString() << "\n";
        }
        return (flags & 0xF) == MsgBoxFlags::Ok ? MsgBoxAnswer::Ok : MsgBoxAnswer::No;
    });

    // Serves twice: an empty caption rejects the key before the module is loaded, and a good one
    // goes into the printed head.
    const QString market = marketCaption(options.market);
    if (market.isEmpty())
        return fail(QStringLiteral("--market %1 不是字典“交易市场”中的市场").arg(options.market));

    LoadedModule module;
    if (!LoadModule(options.modulePath, module, &error))
        return fail(error);

    // Must stay alive as long as the list, which keeps being served from its address through the
    // callback.
    ListParams params{options.market, options.from, options.to};
    int status = 1;
    {
        // The inner block ends the container and its widgets before the module variable goes out
        // of scope, since their code lives in that library. The container is never shown; its size
        // only gives the list something to lay itself out in.
        QWidget container;
        container.resize(1280, 800);
        // A guarded pointer, which turns null by itself should the frame be destroyed elsewhere.
        QPointer<QWidget> frame =
            module.SHOW_Showdovarn_List(&container, 1, &ListParams::callback, &params);
        if (!frame)
            return 1; // the module has said why
        // Actions are looked up by object name, the only thing the host needs to know about the
        // module's frame.
        auto action = [&frame](const char *name) {
            return frame->findChild<QAction *>(QString::fromLatin1(name));
        };
        if (QAction *refresh = action("acRefresh"))
            refresh->trigger();
        // Lets work the refresh has queued run now, so that a failure it reports is already in the
        // flag when it is read below.
        QCoreApplication::processEvents();
        if (failed)
            return 1;
        // A refusal ends with the usage status 2 instead of 1, and before a file is written.
        if (const QString bad = applyListOptions(*frame, options); !bad.isEmpty()) {
            std::cerr << "dovarn-host: " << bad.toStdString() << "\n";
            return ReportUsageError;
        }

        const QString path = QFileInfo(options.file).absoluteFilePath();
        if (options.print) {
            // The window's print action on the list, with the window's head.
            report::TRepPrintAction print(&container);
            print.setSource(frame);
            print.setTitle(kTitle);
            print.OnGetHeadLine = [&] {
                return report::ListHeadLine(market, options.from, options.to);
            };
            const int pages = print.PrintToPdf(path);
            if (pages > 0)
                std::cout << "已打印 " << pages << " 页到：" << path.toStdString() << "\n";
            // Success needs at least one page and no error or warning box during the run.
            status = pages > 0 && !failed ? 0 : 1;
        } else {
            // The list's own export, with the file name answered for the save dialog.
            report::ScopedReportPresenter presenter(
                {[&path](QWidget *, const QString &, const QString &, const QString &) {
                     return path;
                 },
                 [](const QString &) {},
                 {}});
            QAction *excel = action("actExcel");
            if (!excel)
                return fail(QStringLiteral("模块的列表没有导出功能"));
            excel->trigger();
            // Triggering an action returns nothing, so the outcome is read from its effects: the
            // file exists and no failure box came.
            status = QFileInfo::exists(path) && !failed ? 0 : 1;
        }
        // The list goes while the container, the parameters and the module it uses are all still
        // there; if it is gone already, the pointer is null and this does nothing.
        delete frame.data();
    }
    return status;
}

} // namespace

// The comparison is exact and case-sensitive, and word must not be null.
bool isReportCommand(const char *word)
{
    return std::strcmp(word, "export") == 0 || std::strcmp(word, "print") == 0;
}

int runReportCommand(int argc, char **argv)
{
    // Nothing shows on the screen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is built, so the variable has to be set before this
    // line.
    QApplication application(argc, argv);
    // Settings opened without explicit names use these two, so they are set before any work
    // starts.
    QApplication::setOrganizationName(HostSettingsOrganization());
    QApplication::setApplicationName(HostSettingsApplication());
    QStringList arguments = QCoreApplication::arguments();
    // Any word other than "print" is taken as export; the caller has checked it with
    // isReportCommand.
    const bool print = arguments.value(1) == u"print";
    // Drops the program name and the command word. The minimum keeps the range valid if fewer than
    // two arguments are present.
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    QString error;
    const std::optional<ReportOptions> options = parse(arguments, print, &error);
    if (!options) {
        const char *word = print ? "print" : "export";
        std::cerr << "dovarn-host " << word << "：" << error.toStdString() << "\n"
                  << CommandUsage(word);
        return ReportUsageError;
    }
    return runReport(*options);
}

} // namespace ym::app
