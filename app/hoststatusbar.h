#pragma once

// The host window's status bar. On the left the status tip of the command under
// the mouse (the long part of its hint, which Qt's main window passes to the bar);
// on the right, for the list in front, the rows shown (after the code box's
// filter) and loaded, and the rows selected; before them, while it matters, the
// state of the link to the server ("与服务器的连接已断开，正在重新连接…", then
// "已重新连接" for a while).

#include <QPointer>
#include <QStatusBar>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QTimer;

namespace ym::server {
struct ConnectionEvent;
}
namespace ym::ado {
class RecordSet;
}
namespace ym::ui {
class TDBGridEh;
}

namespace ym::app {

class HostStatusBar final : public QStatusBar
{
    Q_OBJECT
public:
    // Counts the rows of the grids inside `content`, which may make its lists later.
    explicit HostStatusBar(QWidget *content, QWidget *parent = nullptr);

    QString rowsText() const;
    QString connectionText() const;

    // Shows what the server session says about its link: "已重新连接" goes after a
    // while, the others stay until the next event.
    void showConnectionEvent(const server::ConnectionEvent &event);
    QString selectionText() const;

    // Looks again for the lists of the content and brings the counts up to date.
    void updateCounts();

    // Shows, before the counts, that the database takes no changes.
    void showReadOnly(const QString &mark, const QString &why);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchGrids();
    void watch(ui::TDBGridEh *grid);
    ui::TDBGridEh *frontGrid() const;
    std::size_t loadedRows(const std::shared_ptr<ado::RecordSet> &records);
    void scheduleUpdate();

    QPointer<QWidget> m_content;
    std::vector<QPointer<ui::TDBGridEh>> m_grids;
    QLabel *m_readOnly = nullptr;
    QLabel *m_connection = nullptr;
    QTimer *m_connectionExpiry = nullptr;
    QLabel *m_rows = nullptr;
    QLabel *m_selection = nullptr;
    bool m_updatePending = false;
    // The loaded count of the last record set, kept until its rows change.
    std::weak_ptr<ado::RecordSet> m_countedRecords;
    std::uint64_t m_countedGeneration = 0;
    std::size_t m_loaded = 0;
};

} // namespace ym::app
