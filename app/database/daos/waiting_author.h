#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace app {

// Whose waiting rows a list holds. A row waiting to be sent keeps the user
// whose write made it wait (`sync_author`, stamped by the database itself,
// see SchemaWriter::ensureAuthorMarks); a row without one (kept from before
// authors were recorded, or written with nobody signed in) may be sent by
// anyone of its establishment. Pushes list only what their user may send;
// the screens show and count every author's rows.
class WaitingAuthor
{
public:
    // The column the author is kept in.
    static QString column() { return QStringLiteral("sync_author"); }

    // Every author's rows.
    static WaitingAuthor anyone() { return WaitingAuthor(); }
    // The rows `userId` may send: theirs and those of no known author; with
    // no user, only the latter.
    static WaitingAuthor sendableBy(std::optional<qint64> userId)
    {
        WaitingAuthor author;
        author.m_restricted = true;
        author.m_userId = userId;
        return author;
    }
    // The rows the signed-in user may send.
    static WaitingAuthor signedIn();

    bool restricted() const { return m_restricted; }
    std::optional<qint64> userId() const { return m_userId; }

    // " AND (...)" to add to a WHERE clause, empty for anyone; its values
    // go to `values`.
    QString andCondition(QVariantList &values) const
    {
        if (!m_restricted)
            return {};
        if (!m_userId)
            return QStringLiteral(" AND %1 IS NULL").arg(column());
        values << *m_userId;
        return QStringLiteral(" AND (%1 IS NULL OR %1 = ?)").arg(column());
    }

private:
    bool m_restricted = false;
    std::optional<qint64> m_userId;
};

} // namespace app
