/*
 * Decides what is missing from a student's file, checks what the user enters and builds the
 * student that results from a save. Optional texts are trimmed first, so an absent value and a
 * blank one are treated alike. The missing items come from the record's own list or, when that is
 * empty, from a local check that relies on contactPhoneOf and digitCount. The same digit count
 * judges the phone entry, so both apply the eight-digit minimum. The functions keep no state
 * between calls.
 */
#include "app/modules/eleves/controllers/eleve_dossier_rules.h"

#include <QDateTime>

namespace app {

namespace {

QString dossierTrimmed(const std::optional<QString> &value)
{
    return value.value_or(QString()).trimmed();
}

} // namespace

const QStringList &EleveDossierRules::markedKeys()
{
    // These are the same keys, in the same order, that computeMissingLocally can report; a change
    // to one list needs the same change in the other.
    static const QStringList keys{QStringLiteral("date_naissance"), QStringLiteral("lieu_naissance"),
                                  QStringLiteral("pere"),           QStringLiteral("mere"),
                                  QStringLiteral("contact_telephone"), QStringLiteral("photo")};
    return keys;
}

std::optional<qint64> EleveDossierRules::serverIdOf(const Eleve &eleve)
{
    bool ok = false;
    const qint64 id = dossierTrimmed(eleve.id).toLongLong(&ok);
    // "-3" parses but is refused by the sign test, while "12a" and an empty id fail to parse.
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

QStringList EleveDossierRules::missingAtOpening(const Eleve &eleve)
{
    QStringList missing;
    // The first occurrence keeps its place, and keys outside markedKeys pass through too.
    for (const QString &key : eleve.missingFields)
        if (!missing.contains(key))
            missing << key;
    if (missing.isEmpty())
        missing = computeMissingLocally(eleve);
    return missing;
}

QStringList EleveDossierRules::computeMissingLocally(const Eleve &eleve)
{
    QStringList missing;
    if (dossierTrimmed(eleve.dateNaissance).isEmpty())
        missing << QStringLiteral("date_naissance");
    if (dossierTrimmed(eleve.lieuNaissance).isEmpty())
        missing << QStringLiteral("lieu_naissance");
    if (dossierTrimmed(eleve.pere).isEmpty())
        missing << QStringLiteral("pere");
    if (dossierTrimmed(eleve.mere).isEmpty())
        missing << QStringLiteral("mere");
    // Digits are counted, not characters, so "12-34-56-78" passes. Only the number chosen by
    // contactPhoneOf is judged: a short telephone2 such as "123" marks the item missing even if
    // telephone is complete.
    if (digitCount(contactPhoneOf(eleve)) < 8)
        missing << QStringLiteral("contact_telephone");
    if (dossierTrimmed(eleve.photo).isEmpty())
        missing << QStringLiteral("photo");
    return missing;
}

QString EleveDossierRules::contactPhoneOf(const Eleve &eleve)
{
    if (const QString contact = dossierTrimmed(eleve.telephone2); !contact.isEmpty())
        return contact;
    if (const QString own = dossierTrimmed(eleve.telephone); !own.isEmpty())
        return own;
    return eleve.parentPhone().value_or(QString());
}

int EleveDossierRules::digitCount(const QString &text)
{
    int digits = 0;
    // Only the ASCII digits count; QChar::isDigit would also accept the digits of other scripts.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
    return digits;
}

QString EleveDossierRules::contactPhoneError(const QString &entry, bool requiredAsMissing)
{
    const int digits = digitCount(entry);
    // "123" is an error in both cases. An entry without digits, even one holding letters, is an
    // error only when the item is required.
    if ((digits > 0 && digits < 8) || (digits == 0 && requiredAsMissing))
        return QStringLiteral("eleve_edit_dossier_phone_invalid");
    return {};
}

std::optional<QDate> EleveDossierRules::parseBirthDate(const std::optional<QString> &stored)
{
    const QString text = dossierTrimmed(stored);
    if (text.isEmpty())
        return std::nullopt;
    // The date is taken as written, without a zone change, so "2010-05-03T23:00:00Z" stays on 3
    // May.
    if (const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs); iso.isValid())
        return iso.date();
    if (const QDate iso = QDate::fromString(text, Qt::ISODate); iso.isValid())
        return iso;
    // The day comes first here: "03/05/2010" is 3 May.
    if (const QDate french = QDate::fromString(text, QStringLiteral("dd/MM/yyyy")); french.isValid())
        return french;
    if (const QDate plain = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); plain.isValid())
        return plain;
    return std::nullopt;
}

std::optional<QString> EleveDossierRules::genderChoiceOf(const std::optional<QString> &stored)
{
    // The match is exact, accents and case included, so "masculin" selects nothing.
    if (stored == QStringLiteral("Masculin") || stored == QStringLiteral("Féminin"))
        return stored;
    return std::nullopt;
}

Eleve EleveDossierRules::updatedEleve(const Eleve &opened, const Edit &edit, const QVariant &data)
{
    const QVariantMap answer = data.toMap();
    // The answer's own student replaces the opened one completely, and the edit is then ignored.
    if (const QVariant eleve = answer.value(QStringLiteral("eleve")); eleve.typeId() == QMetaType::QVariantMap)
        return Eleve::fromMap(eleve.toMap());
    QStringList missing;
    for (const QVariant &item : answer.value(QStringLiteral("missing_fields")).toList())
        if (const QString key = item.toString().trimmed(); !key.isEmpty())
            missing << key;
    // The texts are set even when empty, so clearing a field is carried over as a change. Genre
    // and birth date are set only when the edit holds them.
    Eleve::Changes changes;
    changes.nom = edit.nom;
    changes.prenom = edit.prenom;
    changes.pere = edit.pere;
    changes.mere = edit.mere;
    changes.lieuNaissance = edit.lieuNaissance;
    changes.telephone = edit.telephone;
    changes.telephone2 = edit.telephone2;
    changes.adresse = edit.adresse;
    changes.email = edit.email;
    if (edit.genre)
        changes.genre = edit.genre;
    if (edit.dateNaissance && edit.dateNaissance->isValid())
        changes.dateNaissance = edit.dateNaissance->toString(QStringLiteral("yyyy-MM-dd"));
    // This must read the list before the next line moves it away.
    changes.dossierComplet = answer.value(QStringLiteral("dossier_complet")).toBool() || missing.isEmpty();
    changes.missingFields = std::move(missing);
    return opened.copyWith(changes);
}

} // namespace app
