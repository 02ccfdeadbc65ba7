/*
 * Prepares an existing student's record for re-enrolment. buildDataFromEleve flattens the record
 * into a map, with the parent under one key and at most one enrolment, and
 * populateParentFromEleveData reads the parent back from such a map through the caller's setters.
 * The remaining functions normalise single values: ids and texts, gender and birth date. They
 * share textOf, so a parent's id has the same written form whichever path it takes.
 */
#include "app/modules/inscriptions/utils/inscription_reinscription_eleve_mapper.h"

#include <QDateTime>
#include <QRegularExpression>

namespace app {

namespace {

// Where buildDataFromEleve stores the parent and populateParentFromEleveData looks for it.
const QString kUtilisateur = QStringLiteral("utilisateur");

// Copies a hash into an ordered map so that callers handle one type. Anything else gives an empty
// map, so test with isMapValue first where "not a map" must differ from "empty".
QVariantMap stringKeyed(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

bool isMapValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

QVariant optionalValue(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// The id inside the embedded parent comes first, then the separate id field. textOf writes a whole
// number 12.0 as "12", just as QString::number does for 12, so both sources yield the same key for
// one parent.
std::optional<QString> InscriptionReinscriptionEleveMapper::parentKeyFromEleve(const Eleve &eleve)
{
    if (eleve.utilisateur) {
        const QString id = textOf(*eleve.utilisateur, QStringLiteral("id"));
        if (!id.isEmpty())
            return id;
    }
    if (eleve.utilisateurId)
        return QString::number(*eleve.utilisateurId);
    return std::nullopt;
}

// The student's own keys are inserted even without a value, then holding an invalid QVariant; test
// them with has(), not with contains(). The parent and enrolment keys are present only when there
// is something to store.
QVariantMap InscriptionReinscriptionEleveMapper::buildDataFromEleve(const Eleve &eleve)
{
    QVariantMap data;
    data.insert(QStringLiteral("id"), optionalValue(eleve.id));
    data.insert(QStringLiteral("uuid"), optionalValue(eleve.uuid));
    data.insert(QStringLiteral("nom"), optionalValue(eleve.nom));
    data.insert(QStringLiteral("prenom"), optionalValue(eleve.prenom));
    data.insert(QStringLiteral("genre"), optionalValue(eleve.genre));
    data.insert(QStringLiteral("telephone"), optionalValue(eleve.telephone));
    data.insert(QStringLiteral("telephone2"), optionalValue(eleve.telephone2));
    data.insert(QStringLiteral("email"), optionalValue(eleve.email));
    data.insert(QStringLiteral("adresse"), optionalValue(eleve.adresse));
    data.insert(QStringLiteral("pere"), optionalValue(eleve.pere));
    data.insert(QStringLiteral("mere"), optionalValue(eleve.mere));
    data.insert(QStringLiteral("date_naissance"), optionalValue(eleve.dateNaissance));
    data.insert(QStringLiteral("lieu_naissance"), optionalValue(eleve.lieuNaissance));
    data.insert(QStringLiteral("photo"), optionalValue(eleve.photo));
    // The full parent record is preferred. With the id alone, a map holding just "id" takes its
    // place, so readers find the same shape in both cases.
    if (eleve.utilisateur)
        data.insert(kUtilisateur, *eleve.utilisateur);
    else if (eleve.utilisateurId)
        data.insert(kUtilisateur, QVariantMap{{QStringLiteral("id"), *eleve.utilisateurId}});
    // The choice goes by presence, not content: a present but empty `inscriptions` is still the
    // one used, and no enrolment is then added.
    const std::optional<QVariantList> &list = eleve.inscriptions ? eleve.inscriptions : eleve.inscription;
    // Only the first element is kept, wrapped in a list again and converted to a string-keyed map.
    if (list && !list->isEmpty() && isMapValue(list->first()))
        data.insert(QStringLiteral("inscription"), QVariantList{stringKeyed(list->first())});
    return data;
}

void InscriptionReinscriptionEleveMapper::populateParentFromEleveData(const QVariantMap &data,
                                                                      const ParentSetters &setters)
{
    const QVariant parentValue = data.value(kUtilisateur);
    // Without a parent map no setter runs, so whatever the caller's form already holds stays
    // untouched.
    if (!isMapValue(parentValue))
        return;
    const QVariantMap parent = stringKeyed(parentValue);
    // Setters may be left empty; calling an empty std::function would throw.
    const auto call = [](const std::function<void(const QString &)> &setter, const QString &text) {
        if (setter)
            setter(text);
    };
    // Fields missing from the parent are passed as empty text, which lets a previous parent's
    // values be overwritten.
    call(setters.nom, textOf(parent, QStringLiteral("nom")));
    call(setters.prenom, textOf(parent, QStringLiteral("prenom")));
    call(setters.telephone, textOf(parent, QStringLiteral("telephone")));
    call(setters.email, textOf(parent, QStringLiteral("email")));
    call(setters.adresse, textOf(parent, QStringLiteral("adresse")));
    call(setters.profession, textOf(parent, QStringLiteral("profession")));
    // Unlike the texts above, the id is passed only when present, so a parent without one does not
    // send an empty id.
    if (has(parent, QStringLiteral("id")))
        call(setters.parentId, textOf(parent, QStringLiteral("id")));
}

QString InscriptionReinscriptionEleveMapper::textOf(const QVariantMap &map, const QString &key)
{
    return textOf(map.value(key));
}

QString InscriptionReinscriptionEleveMapper::textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        // A whole id sent as a JSON number reads as "12", not "12.0".
        const double number = value.toDouble();
        // Fractions are left to toString below: 12.5 stays "12.5".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
    }
    return value.toString();
}

bool InscriptionReinscriptionEleveMapper::has(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

// Maps free text to the two labels: "F", "fille" and "féminin" give "Féminin", and everything
// else, a missing value included, gives "Masculin".
QString InscriptionReinscriptionEleveMapper::genreFrom(const QVariant &value)
{
    static const QString masculin = QStringLiteral("Masculin");
    static const QString feminin = QStringLiteral("Féminin");
    if (!value.isValid() || value.isNull())
        return masculin;
    const QString text = value.toString();
    if (text == masculin || text == feminin)
        return text;
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1Char('f')) || lower == QLatin1String("femme"))
        return feminin;
    return masculin;
}

// Goes from a plain date to a full stamp and returns the first valid reading. A stamp keeps its
// own calendar day, with no conversion to local time.
std::optional<QDate> InscriptionReinscriptionEleveMapper::parseBirthDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QDate plain = QDate::fromString(trimmed, Qt::ISODate);
    if (plain.isValid())
        return plain;
    QString isoText = trimmed;
    // A stamp may separate date and time by a space, as in "2015-03-04 08:30:00"; stampPattern
    // below accepts only "T".
    if (isoText.size() > 10 && isoText.at(10) == QLatin1Char(' '))
        isoText[10] = QLatin1Char('T');
    const QDateTime stamp = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (stamp.isValid())
        return stamp.date();
    // Longer fractions than Qt reads ("…T00:00:00.000000Z"): the date part
    // of a well-formed stamp is still the date.
    static const QRegularExpression stampPattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?(Z|[+-]\\d{2}(:?\\d{2})?)?$"));
    const QRegularExpressionMatch match = stampPattern.match(isoText);
    if (match.hasMatch()) {
        const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
        // The pattern checks digits, not the calendar: month 13 would match, so the captured date
        // is validated again.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// Day and month are padded to two digits: 4 March 2015 gives "04/03/2015".
QString InscriptionReinscriptionEleveMapper::formatBirthDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

} // namespace app
