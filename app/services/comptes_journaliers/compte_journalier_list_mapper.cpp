/*
 * Turns the decoded account list of an API answer into flat maps with fixed keys. Each element is
 * read as a map, its linked entries are rebuilt one by one, then the account's own texts are
 * added. Nothing is filtered or sorted, so the result has as many rows as the input; an element
 * that is no map gives a row of empty values.
 */
#include "app/services/comptes_journaliers/compte_journalier_list_mapper.h"

namespace app {

namespace {

QString mapperText(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

bool pivotIsDefault(const QVariantMap &entry)
{
    const QVariant pivot = entry.value(QStringLiteral("pivot"));
    if (pivot.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant flag = pivot.toMap().value(QStringLiteral("is_default"));
    if (flag.typeId() == QMetaType::Bool)
        return flag.toBool();
    bool ok = false;
    const qlonglong number = flag.toLongLong(&ok);
    // A numeric 1 counts but the text "1" does not, although it would convert to the same number.
    return ok && flag.typeId() != QMetaType::QString && number == 1;
}

} // namespace

QList<QVariantMap> mapComptesJournaliersFromApiList(const QVariantList &list)
{
    QList<QVariantMap> out;
    out.reserve(list.size());
    for (const QVariant &element : list) {
        const QVariantMap compte = element.toMap();
        QVariant linked = compte.value(QStringLiteral("api_externes"));
        // The second spelling is read only when the first is missing or null; an empty list under
        // the first is kept. A value that is no list leaves `externes` empty.
        if (linked.isNull() || !linked.isValid())
            linked = compte.value(QStringLiteral("apiExternes"));
        QVariantList externes;
        if (linked.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : linked.toList()) {
                const QVariantMap entry = item.toMap();
                externes << QVariantMap{{QStringLiteral("id"), entry.value(QStringLiteral("id"))},
                                        {QStringLiteral("nom"), mapperText(entry, "nom")},
                                        {QStringLiteral("type"), mapperText(entry, "type")},
                                        {QStringLiteral("url"), mapperText(entry, "url")},
                                        {QStringLiteral("is_default"), pivotIsDefault(entry)}};
            }
        }
        out << QVariantMap{{QStringLiteral("id"), mapperText(compte, "id")},
                           {QStringLiteral("nom_compte"), mapperText(compte, "nom_compte")},
                           {QStringLiteral("numero_compte"), mapperText(compte, "numero_compte")},
                           {QStringLiteral("methode_paiement"), mapperText(compte, "methode_paiement")},
                           {QStringLiteral("api_externes"), externes}};
    }
    return out;
}

} // namespace app
