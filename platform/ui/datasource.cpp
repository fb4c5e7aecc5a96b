/*
 * Passes a data set's signals on as its own, each followed by the handler calls, so bound controls
 * have reacted before OnDataChange or OnStateChange runs. Exchanging the data set drops the old
 * set's stored connections first, then announces the new one.
 */
#include "platform/ui/datasource.h"

#include "platform/ui/adodataset.h"

namespace ym::ui {

TDataSource::TDataSource(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

void TDataSource::setDataSet(TADODataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (auto &connection : m_connections)
        disconnect(connection);
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections[0] = connect(dataSet, &TADODataSet::activeChanged, this, [this] {
            Q_EMIT activeChanged();
            fireStateChange();
            fireDataChange();
        });
        m_connections[1] = connect(dataSet, &TADODataSet::dataSetChanged, this, [this] {
            Q_EMIT dataSetChanged();
            fireDataChange();
        });
        m_connections[2] =
            connect(dataSet, &TADODataSet::recordChanged, this, [this](std::size_t viewPos) {
                Q_EMIT recordChanged(viewPos);
                fireDataChange();
            });
        m_connections[3] = connect(dataSet, &TADODataSet::scrolled, this, [this] {
            Q_EMIT scrolled();
            fireDataChange();
        });
        // A destroyed data set unbinds itself.
        connect(dataSet, &QObject::destroyed, this, [this, dataSet] {
            // This connection is not among the stored ones, so a data set exchanged earlier also
            // arrives here and must not unbind its successor. The QPointer is already null when
            // its own object emits destroyed, hence the null test.
            if (m_dataSet == nullptr || m_dataSet == dataSet) {
                m_dataSet = nullptr;
                Q_EMIT dataSetExchanged();
            }
        });
    }
    Q_EMIT dataSetExchanged();
    fireStateChange();
}

void TDataSource::fireDataChange()
{
    if (OnDataChange) {
        // Called through a copy, so a handler may replace or clear OnDataChange while it runs.
        auto handler = OnDataChange;
        handler(*this, nullptr);
    }
}

void TDataSource::fireStateChange()
{
    if (OnStateChange) {
        auto handler = OnStateChange;
        handler(*this);
    }
}

} // namespace ym::ui
