#include "app/hostlocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ym::app {

namespace {

// Gives every calendar widget, the date boxes' pop-ups included, one-character day
// names as it is polished.
class CalendarHeads final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *calendar = qobject_cast<QCalendarWidget *>(watched))
                calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        return false;
    }
};

} // namespace

bool InstallChineseLocale(QCoreApplication &application)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    application.installEventFilter(new CalendarHeads(&application));

    // The translator belongs to the application and goes with it.
    auto *qtTranslations = new QTranslator(&application);
    if (!qtTranslations->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTranslations;
        return false;
    }
    application.installTranslator(qtTranslations);
    return true;
}

} // namespace ym::app
