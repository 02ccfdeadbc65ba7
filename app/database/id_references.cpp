#include "app/database/id_references.h"

#include "app/database/daos/dao_values.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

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
    int changed = 0;
    for (const Referrer &r : referrersOf(table)) {
        if (!db.tableExists(r.table))
            continue;
        const QString condition = namingCondition(r);
        const QVariantList where = namingValues(r, oldId);
        if (r.inJson()) {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = json_set(%2, ?, ?) WHERE %3").arg(r.table, r.column, condition),
                       QVariantList{r.jsonPath, newId} + where);
        } else {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(r.table, r.column, condition),
                       QVariantList{newId} + where);
        }
        changed += int(db.changes());
    }
    return changed;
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
