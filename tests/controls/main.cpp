// The controls' tests need a QApplication; they run on the offscreen platform (set by
// CTest, and here as a default when the binary is run by hand). An exception that
// reaches the event loop fails the running test instead of opening a message box.
#include "platform/ui/guard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ym::ui::setExceptionPresenter([](const QString &message) {
        ADD_FAILURE() << "exception reached the event loop: " << message.toStdString();
    });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
