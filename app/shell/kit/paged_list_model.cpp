/*
 * Serves rows of named values to Qt views and QML, by column through Qt::DisplayRole and by one
 * role per column name. The names given at construction fix the order of both. Rows change through
 * three mutators, each of which announces the change to attached views. Paging belongs to the
 * owner: the model forwards a view's request to its callback and waits for appendRows.
 */
#include "app/shell/kit/paged_list_model.h"

#include <algorithm>

namespace app {

namespace {
constexpr int kFirstColumnRole = Qt::UserRole + 1;
}

PagedListModel::PagedListModel(QStringList columns, QObject *parent)
    : QAbstractListModel(parent)
    , m_columns(std::move(columns))
{
}

int PagedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedListModel::columnCount(const QModelIndex &parent) const
{
    // At least one column is reported even with no names, so rows stay reachable; their data is
    // then null.
    return parent.isValid() ? 0 : std::max<int>(1, int(m_columns.size()));
}

QModelIndex PagedListModel::index(int row, int column, const QModelIndex &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QVariant PagedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() < m_columns.size() ? row.value(m_columns.at(index.column())) : QVariant();
    // With three columns, Qt::UserRole + 1 to + 3 give columns 0 to 2; other roles fall outside
    // and give null.
    const int column = role - kFirstColumnRole;
    if (column < 0 || column >= m_columns.size())
        return {};
    return row.value(m_columns.at(column));
}

QHash<int, QByteArray> PagedListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    for (int i = 0; i < m_columns.size(); ++i)
        names.insert(kFirstColumnRole + i, m_columns.at(i).toUtf8());
    return names;
}

QVariant PagedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0)
        return {};
    if (section < m_headers.size())
        return m_headers.at(section);
    return section < m_columns.size() ? QVariant(m_columns.at(section)) : QVariant();
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    // An unset callback also answers false, which keeps fetchMore from calling an empty
    // std::function.
    return !parent.isValid() && m_hasMore && m_fetch;
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_fetch();
}

int PagedListModel::roleOf(const QString &column) const
{
    const qsizetype index = m_columns.indexOf(column);
    return index < 0 ? -1 : kFirstColumnRole + int(index);
}

void PagedListModel::replaceRows(QList<QVariantMap> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PagedListModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void PagedListModel::appendRows(QList<QVariantMap> rows)
{
    if (rows.isEmpty())
        return;
    // The last row is inclusive: 20 rows held and 5 arriving announce 20 to 24.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(std::move(rows));
    endInsertRows();
}

} // namespace app
