#pragma once

// The import's preview: the file is checked as soon as the dialog shows (with a
// progress bar and a cancel button), then the counts of new, changed, unchanged
// and refused rows and, for every refused row, its row number, column and reason.
// "导入" writes the whole file in one transaction, again with progress and cancel;
// it is offered only while no row is refused. "更新已有记录" turns rows whose record
// is stored already into edits and checks the file again.

#include "host/server/importing.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace ym::server {
class Server;
}

namespace ym::app {

class ImportIssueModel;

class ImportDialog final : public QDialog
{
    Q_OBJECT
public:
    ImportDialog(server::Server &server, const QString &path, QWidget *parent = nullptr);

    // Checks the file (the preview); runs by itself when the dialog first shows.
    void preview();
    // Writes the file; answers whether it was written.
    bool write();

    const server::ImportReport &report() const { return m_report; }

    // Closing while the file is read or written cancels that work first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs the import with progress; false when the file could not be opened.
    bool run(bool write);
    void showReport(bool written);
    void setRunning(bool running);

    server::Server &m_server;
    QString m_path;
    server::ImportReport m_report;
    bool m_cancelRequested = false;
    bool m_running = false;
    bool m_previewed = false;

    QLabel *m_source;
    QLabel *m_summary;
    QCheckBox *m_update;
    QTableView *m_issues;
    ImportIssueModel *m_model;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_import;
    QPushButton *m_close;
};

} // namespace ym::app
