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
    if (moves.isEmpty() || referrersOf(table).isEmpty())
        return 0;
    QSet<QString> existing;
    for (const QVariantMap &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        existing.insert(row.value(QStringLiteral("name")).toString());

    // For each place: rows naming any of the old ids, and the new id each
    // one takes (the ELSE is never reached for a row that matched).
    struct Place
    {
        const Referrer *referrer = nullptr;
        QString condition;
        QVariantList where;
        QString newValue;
        QVariantList newValues;
    };
    QList<Place> places;
    for (const Referrer &r : referrersOf(table)) {
        if (!existing.contains(r.table))
            continue;
        Place place;
        place.referrer = &r;
        QStringList matches;
        QStringList cases;
        for (const Move &move : moves) {
            matches << namingCondition(r);
            place.where << namingValues(r, move.first);
            if (r.inJson()) {
                cases << QStringLiteral("WHEN json_extract(%1, ?) IN (?, ?) THEN ?").arg(r.column);
                place.newValues << r.jsonPath << idForms(move.first) << move.second;
            } else {
                cases << QStringLiteral("WHEN %1 = ? THEN ?").arg(r.column);
                place.newValues << move.first << move.second;
            }
        }
        place.condition = matches.size() == 1
            ? matches.first()
            : QStringLiteral("(") + matches.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        place.newValue = QStringLiteral("CASE %1 ELSE %2 END")
                             .arg(cases.join(QLatin1Char(' ')), r.inJson() ? QStringLiteral("NULL") : r.column);
        places.append(std::move(place));
    }
    if (places.isEmpty())
        return 0;

    // One read finds the places that name any of the ids: only those are
    // written (a write, even of no row, costs far more than this look).
    QStringList probes;
    QVariantList probeValues;
    for (qsizetype i = 0; i < places.size(); ++i) {
        probes << QStringLiteral("SELECT %1 AS place WHERE EXISTS (SELECT 1 FROM %2 WHERE %3)")
                      .arg(i)
                      .arg(places.at(i).referrer->table, places.at(i).condition);
        probeValues << places.at(i).where;
    }
    QList<qsizetype> named;
    for (const QVariantMap &row : db.query(probes.join(QStringLiteral(" UNION ALL ")), probeValues))
        named.append(row.value(QStringLiteral("place")).toLongLong());
    if (named.isEmpty())
        return 0;

    // A column held by one of the file's own foreign keys takes the new id
    // before that row exists: the key is checked at commit. The pragma is
    // set only then, for it makes SQLite prepare every cached statement of
    // the connection again.
    for (const qsizetype i : std::as_const(named)) {
        const Referrer &r = *places.at(i).referrer;
        if (r.inJson())
            continue;
        const QVariant keyed = db.queryValue(
            QStringLiteral("SELECT 1 FROM pragma_foreign_key_list(?) WHERE \"from\" = ? AND \"table\" = ? COLLATE NOCASE"),
            {r.table, r.column, table});
        if (keyed.isValid()) {
            db.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
            break;
        }
    }

    int changed = 0;
    for (const qsizetype i : std::as_const(named)) {
        const Place &place = places.at(i);
        const Referrer &r = *place.referrer;
        if (r.inJson()) {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = json_set(%2, ?, %3) WHERE %4")
                           .arg(r.table, r.column, place.newValue, place.condition),
                       QVariantList{r.jsonPath} + place.newValues + place.where);
        } else {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(r.table, r.column, place.newValue, place.condition),
                       place.newValues + place.where);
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
