#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// What an enrolment draft keeps of the form, and its JSON payload both
// ways. Reading is lenient: a missing or malformed value takes the value a
// reset form has, a block that is not an object is marked absent.
struct InscriptionDraftForm
{
    struct Parent
    {
        std::optional<QString> id;
        QString nom;
        QString prenom;
        QString telephone;
        QString email;
        QString adresse;
        QString profession;
    };
    struct Eleve
    {
        std::optional<QString> id;
        QString nom;
        QString prenom;
        QString matricule;
        QString genre = QStringLiteral("Masculin");
        QString pere;
        QString mere;
        std::optional<QDateTime> dateNaissance;
        QString lieuNaissance;
        QString telephone;
        QString telephone2;
        QString adresse;
        QString email;
        QString photoBase64;
    };
    struct Programme
    {
        QString cycle;
        std::optional<QString> classeId;
        std::optional<QString> groupeId;
        std::optional<QString> option;
    };
    struct Frais
    {
        QString remise;
        QString remiseType = QStringLiteral("montant");
        QString remiseInscription;
        QString avance;
        QString payerAvance = QStringLiteral("OUI");
        bool payerFraisFourniture = false;
        QList<qint64> fraisFournitureIds;
        int nombreAvanceMois = 0;
        int nombreAvanceTranches = 1;
        // None on reading: the array was missing, the form keeps its own.
        std::optional<QStringList> selectedDates;
        QMap<QString, double> echeanceAmounts;
        // None on reading: neither "mois" nor "tranche".
        std::optional<QString> modalitePaiement;
        bool appliquerRemiseAnnuelle = false;
        std::optional<qint64> compteJournalierInscriptionId;
        std::optional<qint64> compteJournalierScolariteId;
        std::optional<qint64> apiExterneInscriptionId;
        std::optional<qint64> apiExterneScolariteId;
        bool paiementManuelSansApi = false;
        std::optional<QString> moyenPaiementDirect;
        // A gateway collection that succeeded: its transaction, so that a
        // resumed form does not ask the parent to pay a second time.
        std::optional<QString> djomyTransactionId;
    };

    int currentStep = 0;
    Parent parent;
    Eleve eleve;
    Programme programme;
    Frais frais;
    bool forceAsReinscription = false;

    // On reading: which blocks were objects.
    bool hasParent = true;
    bool hasEleve = true;
    bool hasProgramme = true;
    bool hasFrais = true;
};

class InscriptionDraftPayload
{
public:
    static QVariantMap toMap(const InscriptionDraftForm &form);
    static InscriptionDraftForm fromMap(const QVariantMap &payload);

    // The student's names, else the parent's, else `untitled`.
    static QString label(const InscriptionDraftForm &form, const QString &untitled);
    // Enough to be worth keeping: a student name or a parent's name or phone.
    static bool holdsMinimum(const InscriptionDraftForm &form);

    // A draft row's id: an integer, or an integer written as text; 0 else.
    static qint64 rowId(const QVariant &id);
    // "dd/MM/yyyy" of an ISO-8601 text, its own fields (no zone change);
    // "-" for an empty text, the text itself when it does not parse.
    static QString formatDate(const QString &iso);
};

} // namespace app
