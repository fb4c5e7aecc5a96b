/*
 * Presents a borrowed list of import issues as a read-only table. The other methods read through
 * the pointer that setIssues() installs, and a null pointer gives a table without rows.
 */
#include "app/import/importissuemodel.h"

namespace ym::app {

void ImportIssueModel::setIssues(const std::vector<server::ImportIssue> *issues)
{
    beginResetModel();
    m_issues = issues;
    endResetModel();
}

int ImportIssueModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() || !m_issues ? 0 : static_cast<int>(m_issues->size());
}

int ImportIssueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ImportIssueModel::data(const QModelIndex &index, int role) const
{
    // The tooltip repeats the cell's text, so a reason cut off by the column width can still be
    // read.
    if (!index.isValid() || !m_issues || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const server::ImportIssue &issue = (*m_issues)[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        // Without a positive row number the cell stays blank instead of showing 0.
        return issue.row > 0 ? QVariant(static_cast<qlonglong>(issue.row)) : QVariant();
    case 1:
        return QString::fromStdString(issue.column);
    default:
        return QString::fromStdString(issue.reason);
    }
}

QVariant ImportIssueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("行号");
    case 1:
        return QStringLiteral("列");
    default:
        return QStringLiteral("原因");
    }
}

} // namespace ym::app
