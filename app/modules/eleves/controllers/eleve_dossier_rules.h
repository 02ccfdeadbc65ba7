#pragma once

#include "app/data/models/eleve.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The plain rules of one student's file edits (the file dialog and the
// registration number): which id a request may name, which items of the
// file are missing, the contact phone check, the stored birth date's
// readings and the student a saved file becomes.
class EleveDossierRules
{
public:
    // The six items the file dialog can mark.
    static const QStringList &markedKeys();

    // The back end's id of the student: a positive integer. A temporary id
    // (negative), an empty one or a uuid names no student there.
    static std::optional<qint64> serverIdOf(const Eleve &eleve);

    // The missing items when the dialog opens: the back end's list, without
    // repeats; the local rule only when that list is empty.
    static QStringList missingAtOpening(const Eleve &eleve);
    // Every one of the six items found empty on the record itself (the
    // contact phone: fewer than 8 digits).
    static QStringList computeMissingLocally(const Eleve &eleve);
    // The number a parent is reached on: the contact phone, else the
    // student's phone, else the parent account's.
    static QString contactPhoneOf(const Eleve &eleve);
    static int digitCount(const QString &text);

    // The error key of a contact phone entry, empty when it passes: one to
    // seven digits never pass; no digit passes unless the item is missing.
    static QString contactPhoneError(const QString &entry, bool requiredAsMissing);

    // The stored birth date: ISO-8601, then dd/MM/yyyy, then yyyy-MM-dd.
    static std::optional<QDate> parseBirthDate(const std::optional<QString> &stored);

    // The gender choice a stored value starts on ("Masculin", "Féminin");
    // any other value starts on none.
    static std::optional<QString> genderChoiceOf(const std::optional<QString> &stored);

    // What the file dialog sends, trimmed.
    struct Edit
    {
        QString nom;
        QString prenom;
        std::optional<QString> genre;
        QString pere;
        QString mere;
        std::optional<QDate> dateNaissance;
        QString lieuNaissance;
        QString telephone;
        QString telephone2;
        QString adresse;
        QString email;
    };
    // The student after a saved edit: the back end's `eleve` when `data`
    // holds one, else the opened student with the edit, the answer's
    // missing items and completeness (the photo reference kept).
    static Eleve updatedEleve(const Eleve &opened, const Edit &edit, const QVariant &data);
};

} // namespace app
