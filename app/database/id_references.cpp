#include "app/database/id_references.h"

#include "app/database/daos/dao_values.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace app {

namespace {

QHash<QString, QList<IdReferences::Referrer>> buildReferrers()
{
    QHash<QString, QList<IdReferences::Referrer>> byTarget;
    for (const TableSchema &table : SchemaCatalog::tables())
        for (const TableSchema::Reference &r : table.references())
            byTarget[r.table].append(IdReferences::Referrer{table.name(), r.column, r.jsonPath});
    return byTarget;
}

// An id as bound values: the integer and its text, since a JSON value may
// hold either.
QVariantList idForms(const QVariant &id)
{
    const auto number = daovalues::integerOrNone(id);
    if (number)
        return {*number, QString::number(*number)};
    return {id.toString(), id.toString()};
}

// True for the rows of the referrer naming the id (two bound values for a
// JSON path: the path, then the id forms). CASE keeps json_extract away
// from text that is not JSON.
QString namingCondition(const IdReferences::Referrer &r)
{
    if (!r.inJson())
        return r.column + QStringLiteral(" = ?");
    return QStringLiteral("CASE WHEN json_valid(%1) THEN json_extract(%1, ?) IN (?, ?) ELSE 0 END").arg(r.column);
}

QVariantList namingValues(const IdReferences::Referrer &r, const QVariant &id)
{
    if (!r.inJson())
        return {id};
    return QVariantList{r.jsonPath} + idForms(id);
}

} // namespace

const QList<IdReferences::Referrer> &IdReferences::referrersOf(const QString &table)
{
    static const QHash<QString, QList<Referrer>> byTarget = buildReferrers();
    static const QList<Referrer> none;
    const auto it = byTarget.constFind(table);
    return it == byTarget.constEnd() ? none : *it;
}

int IdReferences::rewrite(SqliteConnection &db, const QString &table, const QVariant &oldId, const QVariant &newId)
{
    return rewrite(db, table, QList<Move>{{oldId, newId}});
}

int IdReferences::rewrite(SqliteConnection &db, const QString &table, const QList<Move> &moves)
{
    const QList<Referrer> &referrers = referrersOf(table);
    if (moves.isEmpty() || referrers.isEmpty())
        return 0;
    // One read of the schema for every place, rather than one per place.
    QSet<QString> existing;
    for (const QVariantMap &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        existing.insert(row.value(QStringLiteral("name")).toString());
    int changed = 0;
    for (const Referrer &r : referrers) {
        if (!existing.contains(r.table))
            continue;
        // Each row takes the new id of the old one it names; rows naming
        // none of them are not touched (the ELSE is never reached).
        QStringList cases;
        QStringList matches;
        QVariantList newValues;
        QVariantList where;
        for (const Move &move : moves) {
            if (r.inJson()) {
                cases << QStringLiteral("WHEN json_extract(%1, ?) IN (?, ?) THEN ?").arg(r.column);
                newValues << r.jsonPath << idForms(move.first) << move.second;
            } else {
                cases << QStringLiteral("WHEN %1 = ? THEN ?").arg(r.column);
                newValues << move.first << move.second;
            }
            matches << namingCondition(r);
            where << namingValues(r, move.first);
        }
        const QString newValue =
            QStringLiteral("CASE %1 ELSE %2 END").arg(cases.join(QLatin1Char(' ')), r.inJson() ? QStringLiteral("NULL") : r.column);
        const QString condition =
            matches.size() == 1 ? matches.first() : QStringLiteral("(") + matches.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        if (r.inJson()) {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = json_set(%2, ?, %3) WHERE %4").arg(r.table, r.column, newValue, condition),
                       QVariantList{r.jsonPath} + newValues + where);
        } else {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(r.table, r.column, newValue, condition),
                       newValues + where);
        }
        changed += int(db.changes());
    }
    return changed;
}

void IdReferences::deferForeignKeysTo(SqliteConnection &db, const QString &table)
{
    // Read from the file's schema, not the catalogue: a file made by an
    // older version may hold keys the catalogue no longer declares.
    const QVariant named = db.queryValue(
        QStringLiteral("SELECT 1 FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS f "
                       "WHERE m.type = 'table' AND m.sql LIKE '%REFERENCES%' AND f.\"table\" = ? COLLATE NOCASE "
                       "LIMIT 1"),
        {table});
    if (named.isValid())
        db.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
}

QVariant IdReferences::jsonValueAt(const QVariant &jsonText, const QString &path)
{
    if (jsonText.isNull())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText.toString().toUtf8());
    if (!doc.isObject())
        return {};
    QJsonValue value = doc.object();
    for (const QString &key : path.mid(2).split(QLatin1Char('.'))) {
        if (!value.isObject())
            return {};
        value = value.toObject().value(key);
    }
    return value.toVariant();
}

QList<TableSchema::Reference> IdReferences::temporaryParents(const QString &table, const QVariantMap &row)
{
    QList<TableSchema::Reference> parents;
    for (const TableSchema::Reference &r : SchemaCatalog::table(table).references()) {
        const QVariant value = r.inJson() ? jsonValueAt(row.value(r.column), r.jsonPath) : row.value(r.column);
        const auto id = daovalues::integerOrNone(value);
        if (id && *id < 0)
            parents.append(r);
    }
    return parents;
}

QList<IdReferences::Naming> IdReferences::rowsNaming(SqliteConnection &db, const Referrer &referrer,
                                                     const QVariant &id)
{
    QList<Naming> out;
    if (!db.tableExists(referrer.table))
        return out;
    const bool hasId = SchemaCatalog::table(referrer.table).hasColumn(QStringLiteral("id"));
    const auto rows = db.query(QStringLiteral("SELECT rowid AS row_key%1 FROM %2 WHERE %3")
                                   .arg(hasId ? QStringLiteral(", id") : QString(), referrer.table,
                                        namingCondition(referrer)),
                               namingValues(referrer, id));
    for (const QVariantMap &row : rows)
        out.append(Naming{row.value(QStringLiteral("row_key")).toLongLong(), row.value(QStringLiteral("id"))});
    return out;
}

} // namespace app
