/*
 * Checks a file and then writes it through one routine, run(), whose flag decides between a trial
 * and a real write. Each run leaves its outcome in m_report, and showReport() turns that into the
 * labels, the table of issues and the state of the import button. The work stays on the window's
 * thread and turns the event loop from its progress callback, so clicks arrive in the middle of a
 * run. m_running and m_cancelRequested keep that in order: the first blocks closing, the second
 * carries a cancel request back to the import.
 */
#include "app/import/importdialog.h"

#include "app/import/importissuemodel.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ym::app {

// Only builds the widgets; the file is first opened from showEvent(). The server is held by
// reference and must outlive the dialog.
ImportDialog::ImportDialog(server::Server &server, const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_server(server)
    , m_path(path)
    , m_source(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_update(new QCheckBox(QStringLiteral("更新已有记录（以文件为准修改数据库中已有的同一记录）"),
                             this))
    , m_issues(new QTableView(this))
    , m_model(new ImportIssueModel(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
    , m_import(new QPushButton(QStringLiteral("导入"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("导入债券违约公告"));
    resize(760, 480);

    auto *file = new QLabel(QStringLiteral("文件：%1").arg(QFileInfo(path).fileName()), this);
    file->setToolTip(QFileInfo(path).absoluteFilePath());
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_source->setWordWrap(true);
    m_update->setObjectName(QStringLiteral("update"));
    m_issues->setObjectName(QStringLiteral("issues"));
    m_issues->setModel(m_model);
    m_issues->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_issues->verticalHeader()->hide();
    m_issues->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_issues->horizontalHeader()->setStretchLastSection(true);
    m_issues->setColumnWidth(0, 70);
    m_issues->setColumnWidth(1, 130);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_import->setObjectName(QStringLiteral("import"));
    m_close->setObjectName(QStringLiteral("close"));

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    auto *buttons = new QDialogButtonBox(this);
    // The roles only place the buttons: the box's own accepted and rejected signals stay
    // unconnected, and the clicks are handled below.
    buttons->addButton(m_import, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(m_source);
    layout->addWidget(m_update);
    layout->addWidget(m_summary);
    layout->addWidget(m_issues, 1);
    layout->addLayout(progressRow);
    layout->addWidget(buttons);

    // Only raises a flag. The running import learns of it at its next progress report, so the stop
    // is not immediate.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            // The dialog closes only after a successful write; otherwise it stays open with the
            // new report on view.
            if (write())
                accept();
        });
    });
    // The counts depend on this option, so a toggle repeats the check. The box is disabled during
    // a run, which keeps a toggle from starting a second run inside the first.
    connect(m_update, &QCheckBox::toggled, this,
            [this] { ui::guarded(this, [this] { preview(); }); });
    // Nothing has been checked yet; showReport() is the one place that enables the import button.
    m_import->setEnabled(false);
    m_cancel->setEnabled(false);
}

void ImportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_previewed) {
        // Set before the timer is started, so hiding and showing the dialog again does not queue
        // another check.
        m_previewed = true;
        // Once the dialog is on screen, so that the progress shows.
        QTimer::singleShot(0, this, [this] { ui::guarded(this, [this] { preview(); }); });
    }
}

void ImportDialog::reject()
{
    // Escape and the window's close button arrive here too. During a run they count as a cancel
    // request and the dialog stays open, because run() is still on the stack and using its
    // members; closing takes another attempt afterwards.
    if (m_running) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void ImportDialog::setRunning(bool running)
{
    m_running = running;
    m_cancel->setEnabled(running);
    m_update->setEnabled(!running);
    m_close->setEnabled(!running);
    // Disabled at the start but not enabled again at the end, since whether an import may follow
    // depends on the report.
    if (running)
        m_import->setEnabled(false);
}

bool ImportDialog::run(bool write)
{
    m_cancelRequested = false;
    // The model points into m_report.issues, which this run replaces, so it must let go of the
    // list before the event loop turns or the report is assigned.
    m_model->setIssues(nullptr);
    m_progress->setValue(0);
    m_summary->setText(write ? QStringLiteral("正在写入……") : QStringLiteral("正在检查……"));
    setRunning(true);

    std::string error;
    const tabular::TableReaderPtr table =
        tabular::openTable(QFileInfo(m_path).absoluteFilePath().toStdString(), {}, &error);
    if (!table) {
        // Starts from an empty report, so that counts and issues of an earlier run are not shown
        // beside the open error.
        m_report = {};
        m_report.status = server::Status::BadParameter;
        m_report.error = error;
        setRunning(false);
        return false;
    }
    server::ImportOptions options;
    options.updateExisting = m_update->isChecked();
    options.write = write;
    // The import runs here, on the window's thread; the loop turns at each report of
    // progress so that the bar moves and 取消 can be pressed.
    options.progress = [this](double share) {
        // The fraction is truncated to whole percent: 0.375 sets the bar to 37.
        m_progress->setValue(static_cast<int>(share * 100));
        QApplication::processEvents();
        // False asks the import to stop; the flag may have been set by a click handled in the line
        // above.
        return !m_cancelRequested;
    };
    m_report = server::importAnnouncements(m_server, *table, options);
    setRunning(false);
    return true;
}

void ImportDialog::preview()
{
    // The result can be ignored: when the file does not open, run() has put the reason into
    // m_report, and showReport() displays it.
    run(false);
    showReport(false);
}

bool ImportDialog::write()
{
    // Opens and reads the file anew instead of reusing the preview's rows, so changes saved to it
    // in between are picked up.
    run(true);
    showReport(m_report.written);
    return m_report.written;
}

void ImportDialog::showReport(bool written)
{
    m_source->setText(QString::fromStdString(
        "读取：" + (m_report.source.empty() ? std::string("（未能读取）") : m_report.source) +
        (m_report.ignoredColumns.empty() ? std::string() : "；忽略未识别的列：")));
    if (!m_report.ignoredColumns.empty()) {
        QStringList ignored;
        for (const std::string &column : m_report.ignoredColumns)
            ignored << QString::fromStdString(column);
        m_source->setText(m_source->text() + ignored.join(QStringLiteral("、")));
    }
    QString summary;
    // The order matters: a cancelled run is reported as such even if it also carries an error, and
    // an error without refused rows replaces the counts altogether.
    if (m_report.cancelled)
        summary = QStringLiteral("已取消，未写入任何数据。");
    else if (!m_report.error.empty() && m_report.refused == 0)
        summary = QString::fromStdString(m_report.error);
    else {
        summary = QString::fromStdString(m_report.counts()) + QStringLiteral("。");
        if (written)
            summary += QStringLiteral("已全部写入。");
        else if (m_report.refused > 0)
            summary += QStringLiteral("有被拒绝的行，不能导入：请在文件中改正下列各行后重新导入。");
        else if (m_report.added + m_report.changed == 0)
            summary += QStringLiteral("没有要写入的记录。");
        else
            summary += QStringLiteral("检查通过，按“导入”写入。");
        // Reached with an error only when rows were refused, so the text is added after the counts
        // and the advice.
        if (!m_report.error.empty())
            summary += QString::fromStdString(" " + m_report.error);
    }
    m_summary->setText(summary);
    // Hands over a pointer, not a copy: m_report.issues must stay untouched until the next
    // setIssues().
    m_model->setIssues(&m_report.issues);
    m_progress->setValue(m_report.cancelled ? 0 : 100);
    // Needs a clean status and something to do: 3 added and 0 changed rows enable the button,
    // while a file of only unchanged rows leaves it disabled.
    m_import->setEnabled(!written && m_report.status == 0 && !m_report.cancelled &&
                         m_report.added + m_report.changed > 0);
}

} // namespace ym::app
