#pragma once

// The refused rows of an import as a table: row number, column, reason. The model
// reads the report's own list of problems; it copies nothing per cell.

#include "host/server/importing.h"

#include <QAbstractTableModel>

namespace ym::app {

class ImportIssueModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows `issues` (which must outlive the model or the next setIssues) in one reset.
    void setIssues(const std::vector<server::ImportIssue> *issues);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<server::ImportIssue> *m_issues = nullptr;
};

} // namespace ym::app
