// The window's server session on its own thread: a call that waits five seconds on
// the server leaves a window that repaints and answers, with the wait form after a
// short delay; the wait form's 取消 cancels the call on the server, which then goes on
// serving. The server is a real PostgreSQL (YM_TEST_PG) whose table another
// connection holds locked while the call runs.

#include "app/session/serverthread.h"

#include "announcements/showdovarnedit.h"
#include "app/hoststatusbar.h"
#include "dialogs/edit.h"
#include "host/server/administration.h"
#include "host/server/pgconninfo.h"
#include "host/tb/callwait.h"
#include "host/tb/dataservice.h"
// GCC 12 takes the string inside the node identifier's variant for uninitialised when
// addRecord is inlined here, a known false alarm of its flow analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "tests/dialogs/testbonds.h"
#pragma GCC diagnostic pop
#include "tests/support/msgboxrecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>

namespace ym::app {
namespace {

// Runs one statement text on a connection of its own; the database's error, or "".
std::string runOwn(const QString &connInfo, const QString &sql)
{
    const QString name = QStringLiteral("own-") + QUuid::createUuid().toString();
    std::string error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        QString parseError;
        server::parsePgConnInfo(connInfo, &parseError)->applyTo(db);
        if (!db.open())
            error = db.lastError().text().toStdString();
        else if (QSqlQuery query(db); !query.exec(sql))
            error = query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

class WaitingCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString admin = qEnvironmentVariable("YM_TEST_PG");
        if (admin.isEmpty())
            GTEST_SKIP() << "YM_TEST_PG is not set: no PostgreSQL server to test on";
        m_admin = admin;
        m_database = QStringLiteral("ymwait_") + QUuid::createUuid().toString(QUuid::Id128);
        ASSERT_EQ(runOwn(admin, QStringLiteral("CREATE DATABASE ") + m_database), "");
        config.backend = server::ServerConfig::Backend::PostgreSQL;
        config.pgConnInfo = admin + QStringLiteral(" dbname=") + m_database;
        const server::AdminOutcome init = server::initDatabase(config, true);
        ASSERT_TRUE(init.ok) << init.text.toStdString();
        m_ownerConnInfo = config.pgConnInfo;
        // The session as a clerk of the administrators' group.
        m_role = QStringLiteral("ymw") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ASSERT_EQ(runOwn(admin, QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_role)), "");
        ASSERT_EQ(runOwn(admin, QStringLiteral("GRANT dovarn_admin TO %1").arg(m_role)), "");
        config.pgConnInfo += QStringLiteral(" user=") + m_role;
        QString error;
        session = ServerThread::open(config, {}, &error);
        ASSERT_TRUE(session) << error.toStdString();
        window.resize(300, 200);
        window.show();
    }
    void TearDown() override
    {
        session.reset();
        if (!m_database.isEmpty())
            runOwn(m_admin,
                   QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    }

    // Holds the announcements locked for `seconds` from another connection; ready
    // when the lock is taken.
    std::future<std::string> holdLock(int seconds)
    {
        auto held = std::async(std::launch::async, [this, seconds] {
            return runOwn(config.pgConnInfo,
                          QStringLiteral("BEGIN; LOCK TABLE dovarn_announcement IN ACCESS "
                                         "EXCLUSIVE MODE; SELECT pg_sleep(%1); COMMIT")
                              .arg(seconds));
        });
        for (int i = 0; i < 200 && !lockTaken(); ++i)
            QTest::qWait(25);
        return held;
    }
    bool lockTaken()
    {
        return runOwn(m_ownerConnInfo,
                      QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_stat_activity "
                                     "WHERE wait_event = 'PgSleep' AND datname = "
                                     "current_database()) THEN RAISE 'no'; END IF; "
                                     "END$$")) == "";
    }

    // Runs the list from the event loop, the way a window's command does.
    struct Outcome
    {
        std::int32_t status = 0;
        QString error;
        qint64 elapsed = 0;
    };
    Outcome listFromTheEventLoop()
    {
        Outcome outcome;
        bool done = false;
        QTimer::singleShot(0, &window, [&] {
            QElapsedTimer clock;
            clock.start();
            ym::Variant result;
            outcome.status = BussinessMethod(
                QStringLiteral("ymDovarn_List"),
                QStringLiteral(
                    R"(<Params ywlb="1" Sclb="0" dtpBegin="2026-01-01" dtpEnd="2026-12-31"/>)"),
                result, outcome.error);
            outcome.elapsed = clock.elapsed();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return outcome;
    }

    // Counts the window's paints.
    class PaintedWidget final : public QWidget
    {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *) override { ++paints; }
    };

    server::ServerConfig config;
    std::unique_ptr<ServerThread> session;
    PaintedWidget window;

    // Runs SQL as the database's owner (the test's superuser).
    std::string asOwner(const QString &sql) const { return runOwn(m_ownerConnInfo, sql); }

private:
    QString m_admin;
    QString m_database;
    QString m_role;
    QString m_ownerConnInfo;
};

TEST_F(WaitingCallTest, AFiveSecondCallLeavesAWindowThatRepaintsAndAnswers)
{
    auto lock = holdLock(5);
    // While the call waits: the window is asked to repaint and a timer ticks.
    int ticks = 0;
    int paintsWhileWaiting = 0;
    bool formShown = false;
    QTimer pulse;
    pulse.setInterval(100);
    QObject::connect(&pulse, &QTimer::timeout, &window, [&] {
        ++ticks;
        window.update();
        if (QWidget *form = CallWaitForm()) {
            if (!formShown)
                form->grab().save(QString::fromStdString(testing::TempDir()) + "/callwait.png");
            formShown = formShown || form->isVisible();
            paintsWhileWaiting = window.paints;
        }
    });
    pulse.start();
    const int paintsBefore = window.paints;
    const Outcome outcome = listFromTheEventLoop();
    pulse.stop();

    EXPECT_GE(outcome.status, 0) << outcome.error.toStdString();
    EXPECT_GE(outcome.elapsed, 4000) << "the call waited for the lock";
    EXPECT_TRUE(formShown);
    EXPECT_GE(ticks, 30) << "timers ran while the call waited";
    EXPECT_GE(paintsWhileWaiting - paintsBefore, 20) << "the window repainted while it waited";
    EXPECT_EQ(CallWaitForm(), nullptr);
    EXPECT_EQ(lock.get(), "");
}

TEST_F(WaitingCallTest, TheWaitFormsCancelStopsTheCallOnTheServer)
{
    auto lock = holdLock(5);
    QTimer clicker;
    clicker.setInterval(100);
    QObject::connect(&clicker, &QTimer::timeout, &window, [&] {
        if (QWidget *form = CallWaitForm())
            if (auto *cancel = form->findChild<QPushButton *>(QStringLiteral("btnCancel"));
                cancel != nullptr && cancel->isEnabled())
                QTest::mouseClick(cancel, Qt::LeftButton);
    });
    clicker.start();
    const Outcome cancelled = listFromTheEventLoop();
    clicker.stop();
    EXPECT_EQ(cancelled.status, server::Status::DatabaseError);
    EXPECT_TRUE(cancelled.error.contains(QStringLiteral("操作已取消")))
        << cancelled.error.toStdString();
    EXPECT_LT(cancelled.elapsed, 3000) << "the call ended before the lock was released";

    EXPECT_EQ(lock.get(), "");
    const Outcome again = listFromTheEventLoop();
    EXPECT_GE(again.status, 0) << again.error.toStdString();
}

TEST_F(WaitingCallTest, TheStatusBarSaysWhenTheLinkIsLostAndWhenItIsBack)
{
    HostStatusBar bar(nullptr);
    std::vector<QString> shown;
    session->setConnectionObserver(&bar, [&](const server::ConnectionEvent &event) {
        bar.showConnectionEvent(event);
        shown.push_back(bar.connectionText());
    });
    ASSERT_EQ(asOwner(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> "
                                     "pg_backend_pid()")),
              "");
    const Outcome list = listFromTheEventLoop();
    EXPECT_GE(list.status, 0) << list.error.toStdString();
    QTest::qWait(50); // the session's news reach the window's thread through its queue
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("与服务器的连接已断开，正在重新连接…"),
                                           QStringLiteral("已重新连接")}));
    EXPECT_EQ(bar.connectionText(), QStringLiteral("已重新连接"));
    bar.resize(520, bar.sizeHint().height());
    bar.show();
    bar.grab().save(QString::fromStdString(testing::TempDir()) + "/statusbar-reconnected.png");
}

// Types the text key by key, as an input method delivers characters beyond ASCII.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The link goes while the edit dialog's save waits for its COMMIT (held in a deferred
// trigger): the save is found not applied, the dialog says so and keeps what was
// typed, and saving again once the server is well saves it once.
TEST_F(WaitingCallTest, AnEditDialogWhoseSaveLostTheLinkKeepsWhatWasTyped)
{
    test::MsgBoxRecorder boxes;
    const test::Bond bond = test::bondAt(3);
    const ym::Variant key = test::addRecord(bond, test::date(2019, 4, 2), QString());
    ASSERT_EQ(asOwner(QStringLiteral(
                  "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN PERFORM pg_sleep(60); RETURN NULL; END$$; "
                  "CREATE CONSTRAINT TRIGGER slow_commit AFTER UPDATE ON dovarn_announcement "
                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()")),
              "");
    // Cuts the session's link once its COMMIT waits.
    QTimer cutter;
    cutter.setInterval(100);
    QObject::connect(&cutter, &QTimer::timeout, &window, [&] {
        asOwner(QStringLiteral(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
            "query = 'COMMIT' AND wait_event = 'PgSleep' AND datname = current_database()"));
    });
    const QString typed = QStringLiteral("断线时的修改");
    bool stayedOpen = false;
    bool closedAfterTheSecondSave = false;
    QString kept;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<dovarn::TShowdovarn_edit *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cbbbz->setFocus();
        dialog->cbbbz->clear();
        typeText(dialog->cbbbz, typed);
        cutter.start();
        QTest::mouseClick(dialog->BBtnOK, Qt::LeftButton);
        cutter.stop();
        stayedOpen = dialog->isVisible();
        kept = dialog->cbbbz->text();
        asOwner(QStringLiteral("DROP TRIGGER slow_commit ON dovarn_announcement"));
        QTest::mouseClick(dialog->BBtnOK, Qt::LeftButton);
        closedAfterTheSecondSave = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->QDialog::done(ym::dlg::ModalCancel);
    });
    EXPECT_TRUE(dovarn::ShowEditDialog(key));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, typed);
    EXPECT_TRUE(closedAfterTheSecondSave);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("这次修改没有保存")))
        << boxes.shown[0].text.toStdString();
    const QString record = QStringLiteral("FROM dovarn_announcement WHERE VC_ISIN = '%1' AND "
                                          "D_WYRQ = '2019-04-02'")
                               .arg(bond.isin);
    EXPECT_EQ(asOwner(QStringLiteral("DO $$BEGIN IF (SELECT VC_BZ || L_BBH ") + record +
                      QStringLiteral(") <> '%1' || '2' THEN RAISE 'not saved once'; END IF; "
                                     "END$$")
                          .arg(typed)),
              "");
}

} // namespace
} // namespace ym::app
