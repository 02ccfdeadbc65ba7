#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace app {

// The rows a list shows, each a map of named values; a role per name, and a
// column per name (Qt::DisplayRole of column n gives the n-th value), so a
// table shows them all. `fetchMore` asks its owner for the next page when
// the view reaches the end.
class PagedListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // `columns` name the values a row holds, in display order.
    explicit PagedListModel(QStringList columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    const QStringList &columns() const { return m_columns; }
    void setHeaders(QStringList headers) { m_headers = std::move(headers); }
    // The role of a column name; -1 when unknown.
    int roleOf(const QString &column) const;
    const QVariantMap &rowAt(int row) const { return m_rows.at(row); }
    const QList<QVariantMap> &rows() const { return m_rows; }

    void replaceRows(QList<QVariantMap> rows);
    void appendRows(QList<QVariantMap> rows);
    void removeRowAt(int row);
    void setHasMore(bool more) { m_hasMore = more; }
    bool hasMore() const { return m_hasMore; }
    // Called by fetchMore.
    void setFetchMore(std::function<void()> fetch) { m_fetch = std::move(fetch); }

private:
    QStringList m_columns;
    QStringList m_headers;
    QList<QVariantMap> m_rows;
    bool m_hasMore = false;
    std::function<void()> m_fetch;
};

} // namespace app
