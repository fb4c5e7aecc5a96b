/*
 * Routes each interactive step through one shared presenter, looked up again on each call, so a
 * swap through SetReportPresenter applies from the next step on.
 */
#include "host/report/reportui.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

#include <utility>

namespace ym::report {

namespace {

// Built on first use, with every function empty.
ReportPresenter &presenter()
{
    static ReportPresenter instance;
    return instance;
}

} // namespace

ReportPresenter SetReportPresenter(ReportPresenter replacement)
{
    return std::exchange(presenter(), std::move(replacement));
}

QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &defaultPath,
                        const QString &filter)
{
    if (const auto &ask = presenter().saveFileName)
        return ask(parent, caption, defaultPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, defaultPath, filter);
}

void OpenReportFile(const QString &path)
{
    if (const auto &open = presenter().openFile) {
        open(path);
        return;
    }
    // fromLocalFile keeps a name such as "a#1.pdf" whole; parsed as a URL, "#1.pdf" would become a
    // fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int RunReportDialog(QDialog &dialog)
{
    if (const auto &run = presenter().runDialog)
        return run(dialog);
    return dialog.exec();
}

} // namespace ym::report
