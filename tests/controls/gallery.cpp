// The controls' gallery: both search combo boxes for trying them by hand.
//
//   controls-gallery [--database FILE] [--screenshot FILE.png]
//
// The upper box searches the bonds of the server (query mode): each handled key runs
// the business method "Stock_List" on the real server code over an SQLite database
// (a temporary one with the generated sample unless --database names one). The lower
// box searches 100,000 generated records it holds (local mode). --screenshot types
// into both, saves a picture of the window and exits.

#include "controls/ymcomboboxvalueen.h"

#include "host/server/server.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"
#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

using ym::dovarn::TymComboBoxValueEn;
using ym::dovarn::TymComboBoxValueW;

namespace {

// The bonds (security class 2) whose code or short name contains the text (mode 0),
// or the bond with that internal number (mode 1). Null when the server refuses.
ym::ado::RecordSetPtr queryBonds(TymComboBoxValueEn &box, const QString &text, int mode)
{
    ym::Variant result;
    std::string error;
    if (BussinessMethod("Stock_List", MakeParamDocument("param", {{"ZQLB", "2"}, {"SCLB", ""}}),
                        result, error) < 0) {
        std::fprintf(stderr, "Stock_List: %s\n", error.c_str());
        return nullptr;
    }
    ym::ado::RecordSetPtr bonds = XmlToRecordSet(result);
    if (!bonds)
        return nullptr;
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    // The same criteria the box uses locally: quotes in the text are doubled.
    const QString criteria = mode == 1 ? (isNumber ? QStringLiteral("l_zqnm = %1").arg(number)
                                                   : QStringLiteral("l_zqnm = -1"))
                                       : box.FilterExpression(text);
    bonds->setFilter(criteria.toStdString());
    return bonds;
}

ym::ado::RecordSetPtr generatedRecords(int count)
{
    using ym::ado::FieldDef;
    using ym::ado::FieldType;
    ym::ado::RecordSetBuilder builder({FieldDef{"KEY", FieldType::Text},
                                       FieldDef{"CODE", FieldType::Text},
                                       FieldDef{"NAME", FieldType::Text}});
    builder.reserve(std::size_t(count));
    static const char *const kinds[] = {"债券", "公司债", "企业债", "中期票据", "短期融资券"};
    for (int i = 0; i < count; ++i) {
        builder.appendRow();
        builder.setText(0, "R" + std::to_string(i));
        builder.setText(1, std::to_string(100000 + i * 37 % 900000));
        builder.setText(2, std::string(kinds[i % 5]) + std::to_string(i / 5 + 1) + "号");
    }
    return builder.finish();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption(
        {"database", "SQLite database of the server (default: a temporary one).", "file"});
    options.addOption(
        {"screenshot", "Type into both boxes, save the window as PNG and exit.", "file"});
    options.process(app);

    QTemporaryDir folder;
    ym::server::ServerConfig config;
    config.sqlitePath =
        options.isSet("database") ? options.value("database") : folder.filePath("gallery.sqlite");
    QString error;
    std::shared_ptr<ym::server::Server> server = ym::server::Server::open(config, &error);
    if (!server) {
        std::fprintf(stderr, "the server does not open: %s\n", qPrintable(error));
        return 1;
    }
    SetBusinessBackend([server](std::string_view method, std::string_view params) {
        const ym::server::Answer answer = server->call(method, params);
        return BusinessAnswer{answer.status, answer.xml, answer.error};
    });

    QWidget window;
    window.setWindowTitle(QStringLiteral("搜索下拉框"));
    auto *layout = new QFormLayout(&window);

    auto *bonds = new TymComboBoxValueEn(&window);
    bonds->setMinimumWidth(320);
    bonds->KeyField = "l_zqnm";
    bonds->DisplayFields = {"vc_zqdm", "vc_zqjc"};
    bonds->SetConnecttDBQuery(true);
    bonds->OnQuery = queryBonds;
    auto *bondValue = new QLabel(&window);
    bonds->OnChange = [bondValue](TymComboBoxValueW &box) {
        bondValue->setText(QStringLiteral("证券内码：") + box.GetValue());
    };
    layout->addRow(QStringLiteral("债券（服务器查询）"), bonds);
    layout->addRow(QString(), bondValue);

    auto *local = new TymComboBoxValueEn(&window);
    local->setMinimumWidth(320);
    local->KeyField = "KEY";
    local->DisplayFields = {"CODE", "NAME"};
    local->SetConnecttDBQuery(false);
    local->LocalSource = local->DataSet();
    local->DataSet()->setRecordset(generatedRecords(100000));
    auto *localValue = new QLabel(&window);
    local->OnChange = [localValue](TymComboBoxValueW &box) {
        localValue->setText(QStringLiteral("记录键：") + box.GetValue());
    };
    layout->addRow(QStringLiteral("本地记录（10 万条）"), local);
    layout->addRow(QString(), localValue);

    window.resize(520, 200);
    window.show();

    if (options.isSet("screenshot")) {
        const QString path = options.value("screenshot");
        QTimer::singleShot(0, &window, [&] {
            local->setFocus();
            QTest::keyClicks(local, "1234");
            local->hidePopup();
            bonds->setFocus();
            QTest::keyClicks(bonds, "1");
            QApplication::processEvents();
            QPixmap picture = window.grab();
            // The open list is a window of its own: draw it where it stands.
            if (bonds->DroppedDown()) {
                QWidget *popup = bonds->view()->window();
                const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
                QPixmap whole(window.width(), std::max(window.height(), at.y() + popup->height()));
                whole.fill(window.palette().color(QPalette::Window));
                QPainter painter(&whole);
                painter.drawPixmap(0, 0, picture);
                painter.drawPixmap(at, popup->grab());
                painter.end();
                picture = whole;
            }
            const bool saved = picture.save(path);
            bonds->hidePopup();
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
