#pragma once

// TDataSource: the link between a data set and the controls bound to it. A grid
// binds to a data source, so that the data set behind it can be exchanged (a reload
// that hands back another data set) without rebinding the grid.

#include <ymplatform_export.h>

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>

namespace ym::ui {

class TADODataSet;
class TField;

class YMPLATFORM_EXPORT TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject *owner = nullptr, const QString &name = {});

    TADODataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TADODataSet *dataSet);

    // Called when the rows or the current record changed (field: null for a whole
    // record or a scroll), and when the data set opened, closed or was exchanged.
    std::function<void(TDataSource &sender, TField *field)> OnDataChange;
    std::function<void(TDataSource &sender)> OnStateChange;

Q_SIGNALS:
    void dataSetExchanged();                 // another data set (or none) is bound
    void activeChanged();                    // the data set opened or closed
    void dataSetChanged();                   // the view's rows changed
    void recordChanged(std::size_t viewPos); // one row's values changed
    void scrolled();                         // the cursor moved

private:
    void fireDataChange();
    void fireStateChange();

    QPointer<TADODataSet> m_dataSet;
    QMetaObject::Connection m_connections[4];
};

} // namespace ym::ui
