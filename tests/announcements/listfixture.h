#pragma once

// Helpers of the announcement list's tests: a parameter callback a test controls, a
// driver for the next modal dialog, and reading a grid cell as it is painted.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/ui/adodataset.h"
#include "platform/ui/cellparams.h"
#include "platform/ui/column.h"
#include "platform/ui/dbgrideh.h"

#include <functional>
#include <memory>

namespace listtest {

// The host's side of the parameter callback: answers `answer` and, on true, fills
// the string with `document`. Counts its calls.
struct ParamSource
{
    bool answer = true;
    QString document = QStringLiteral(
        "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"1990-01-01\" dtpEnd=\"2100-12-31\"/>");
    int calls = 0;

    static bool callback(void *self, QString &params)
    {
        auto *source = static_cast<ParamSource *>(self);
        ++source->calls;
        if (source->answer)
            params = source->document;
        return source->answer;
    }
};

// Runs `act` on the next modal dialog as soon as it is up. Stops looking when it
// goes out of scope, so a dialog that never came cannot leak into the next test.
class ModalDriver final
{
public:
    explicit ModalDriver(std::function<void(QDialog &)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            ++m_ran;
            m_act(*dialog);
        });
        m_timer.start();
    }
    int ran() const { return m_ran; }

private:
    std::function<void(QDialog &)> m_act;
    QTimer m_timer;
    int m_ran = 0;
};

// The text the grid paints in a cell of a view row (0-based).
inline QString cellText(ym::ui::TDBGridEh &grid, int viewRow, const QString &fieldName)
{
    ym::ui::TADODataSet *dataSet = grid.DataSet();
    ym::ui::TColumnEh *column = grid.ColumnByFieldName(fieldName);
    if (!dataSet || !column)
        return QStringLiteral("<no column>");
    ym::ui::TADODataSet::ActiveRecordScope scope(*dataSet, std::size_t(viewRow));
    ym::ui::TCellParams params;
    column->GetColCellParams(params);
    return params.Text;
}

} // namespace listtest
