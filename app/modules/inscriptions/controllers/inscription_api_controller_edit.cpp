/*
 * Fills the enrolment form from a record held as a map, either to enrol a known student again or
 * to edit an existing enrolment. Both entry points reset the form, copy the student and parent
 * fields, then make sure the form data and the cycle's classes are loaded before a class is
 * selected. Editing also restores the payments already made, keeps the form listeners quiet while
 * it fills, and computes the fees once at the end. After each await both entry points test the
 * guard and leave if the controller is gone.
 */
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/modules/inscriptions/utils/inscription_class_levels.h"
#include "app/modules/inscriptions/utils/inscription_reinscription_eleve_mapper.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/utils/phone_numbers.h"
#include "app/utils/write_outcome.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace app {

namespace inscription_edit_detail {

using EditMapper = InscriptionReinscriptionEleveMapper;

// Tests the stored type itself rather than whether it could be converted, so a null or a text in
// place of an object counts as absent.
bool editIsMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// A string list is accepted too, because toList() turns it into a variant list just as well.
bool editIsList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

QString editPhoneOf(const QVariantMap &map, const QString &key)
{
    return toInternationalPhoneGn(std::optional<QString>(EditMapper::textOf(map, key)));
}

// "1 500 000" and "1500000.0" alike; 0 when it does not read.
double editAmountWithoutSpaces(const QVariant &value)
{
    // Plain spaces are the only thing removed: "1 500 000" becomes 1500000, while "1500,5" does
    // not parse and gives 0. A caller cannot tell an unreadable amount from a real zero here.
    QString text = EditMapper::textOf(value);
    text.remove(QLatin1Char(' '));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : 0;
}

// Also without no-break spaces and with a decimal comma; none when it does
// not read.
std::optional<double> editLenientAmount(const QVariant &value)
{
    // "1 500,5" reads as 1500.5, but "1,500,000" becomes "1.500.000" and gives none. Returning
    // none instead of 0 lets the caller choose its own fallback, which the remaining amount of an
    // instalment depends on.
    QString text = EditMapper::textOf(value);
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Goes through the text so that numbers and numeric strings are read alike. Blank text, or text
// such as "12.0", gives none, since a whole number is required.
std::optional<qint64> editIntegerOf(const QVariant &value)
{
    bool ok = false;
    const qint64 number = EditMapper::textOf(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The 'f' format with no decimals keeps large sums readable; the default format would write
// 1500000 as "1.5e+06" in the field.
QString editWholeText(double amount)
{
    return QString::number(amount, 'f', 0);
}

// The student's birth date into both fields; none when it does not read.
bool editApplyBirthDate(InscriptionApiController &c, const QString &text)
{
    // Parsing comes before any write, so unreadable text leaves both fields as they were. The
    // visible text is then formatted from the parsed date, which keeps the two in agreement.
    const std::optional<QDate> date = EditMapper::parseBirthDate(text);
    if (!date)
        return false;
    c.setDateNaissance(*date);
    c.dateNaissanceController()->setText(EditMapper::formatBirthDate(*date));
    return true;
}

} // namespace inscription_edit_detail

using namespace inscription_edit_detail;

// ---- Re-enrolment ----

QCoro::Task<void> InscriptionApiController::initializeForReinscription(QVariantMap eleve)
{
    // Taken before the first await and tested after each one, because the controller may be
    // destroyed while this coroutine waits and its members may not be touched after that.
    const auto alive = guard();
    try {
        resetForm();

        if (EditMapper::has(eleve, QStringLiteral("id"))) {
            // The selection keeps the id as text, while the grades request needs a number. An id
            // that is not numeric is therefore still selected, but no grades are requested for it.
            const QString id = EditMapper::textOf(eleve, QStringLiteral("id"));
            setSelectedEleveId(id);
            bool ok = false;
            const qint64 numericId = id.toLongLong(&ok);
            if (ok) {
                // Awaited before the rest because the choice of class near the end reads
                // m_eleveGrades.
                co_await loadEleveGrades(numericId);
                if (!alive)
                    co_return;
            }
        }

        m_eleveNomController->setText(EditMapper::textOf(eleve, QStringLiteral("nom")));
        m_elevePrenomController->setText(EditMapper::textOf(eleve, QStringLiteral("prenom")));
        m_matriculeController->setText(EditMapper::textOf(eleve, QStringLiteral("matricule")));
        setSelectedGenre(EditMapper::genreFrom(eleve.value(QStringLiteral("genre"))));
        m_pereController->setText(EditMapper::textOf(eleve, QStringLiteral("pere")));
        m_mereController->setText(EditMapper::textOf(eleve, QStringLiteral("mere")));
        const QString naissance = EditMapper::textOf(eleve, QStringLiteral("date_naissance"));
        // A date that does not read is only logged; the rest of the form is still filled.
        if (!naissance.isEmpty() && !editApplyBirthDate(*this, naissance))
            qWarning().noquote() << "Erreur parsing date: " + naissance;
        m_lieuNaissanceController->setText(EditMapper::textOf(eleve, QStringLiteral("lieu_naissance")));

        // An empty map stands in for a missing parent, so the phone fallback below can read from
        // it without another test.
        const QVariantMap parent = editIsMap(eleve.value(QStringLiteral("utilisateur")))
                                       ? eleve.value(QStringLiteral("utilisateur")).toMap()
                                       : QVariantMap();
        const QString telephone = editPhoneOf(eleve, QStringLiteral("telephone"));
        QString telephone2 = editPhoneOf(eleve, QStringLiteral("telephone2"));
        // The second number falls back first on the student's own number, then on the parent's.
        // With only "telephone" present both fields show it; with neither, the parent's number
        // lands in the second field alone.
        if (telephone2.isEmpty())
            telephone2 = !telephone.isEmpty() ? telephone : editPhoneOf(parent, QStringLiteral("telephone"));
        m_eleveTelephoneController->setText(telephone);
        m_eleveTelephone2Controller->setText(telephone2);
        bumpElevePhoneFieldRevision();
        m_eleveAdresseController->setText(EditMapper::textOf(eleve, QStringLiteral("adresse")));
        m_eleveEmailController->setText(EditMapper::textOf(eleve, QStringLiteral("email")));

        if (editIsMap(eleve.value(QStringLiteral("utilisateur")))) {
            const QString parentPhone = editPhoneOf(parent, QStringLiteral("telephone"));
            // The parent's fields are written as one block under suppression, so setting the phone
            // does not set off its listener while the other parent fields are half filled.
            withParentPhoneListenerSuppressed([&]() {
                m_parentNomController->setText(EditMapper::textOf(parent, QStringLiteral("nom")));
                m_parentPrenomController->setText(EditMapper::textOf(parent, QStringLiteral("prenom")));
                m_parentEmailController->setText(EditMapper::textOf(parent, QStringLiteral("email")));
                m_parentAdresseController->setText(EditMapper::textOf(parent, QStringLiteral("adresse")));
                m_parentProfessionController->setText(EditMapper::textOf(parent, QStringLiteral("profession")));
                m_parentTelephoneController->setText(parentPhone);
                if (EditMapper::has(parent, QStringLiteral("id")))
                    setSelectedParentId(EditMapper::textOf(parent, QStringLiteral("id")));
            });
            if (m_eleveTelephone2Controller->text().isEmpty() && !parentPhone.isEmpty()) {
                m_eleveTelephone2Controller->setText(parentPhone);
                bumpElevePhoneFieldRevision();
            }
            const QString parentPrenom = EditMapper::textOf(parent, QStringLiteral("prenom")).trimmed();
            // A missing father's name is taken from the parent's first name. This has to come
            // after the record's own "pere" was written above, or it would see a blank field and
            // then be overwritten.
            if (m_pereController->text().trimmed().isEmpty() && !parentPrenom.isEmpty())
                m_pereController->setText(parentPrenom);
            bumpParentPhoneFieldRevision();
        }

        // An empty class or group list counts as not loaded, so the form data is requested again
        // in that case. The search for the next class further down may need m_classes.
        if (!m_formData || m_classes.isEmpty() || m_groupes.isEmpty()) {
            co_await loadFormData();
            if (!alive)
                co_return;
        }

        // The latest enrolment: its cycle, class and option.
        std::optional<QString> lastCycle;
        // These stay unset when there is no usable enrolment, and serve as fallbacks for whatever
        // the grades do not tell.
        std::optional<QString> lastClasseId;
        std::optional<int> lastLevel;
        const QVariantList inscriptions = eleve.value(QStringLiteral("inscription")).toList();
        // All the shapes are checked before anything is read: a list, not empty, whose first entry
        // is a map that itself holds a class map. If one is missing, the whole step is skipped.
        if (editIsList(eleve.value(QStringLiteral("inscription"))) && !inscriptions.isEmpty()
            && editIsMap(inscriptions.first())
            && editIsMap(inscriptions.first().toMap().value(QStringLiteral("classe")))) {
            const QVariantMap inscription = inscriptions.first().toMap();
            const QVariantMap classe = inscription.value(QStringLiteral("classe")).toMap();
            // A class without a cycle is treated as "Primaire", so the class list can be loaded
            // all the same.
            lastCycle = EditMapper::has(classe, QStringLiteral("cycle")) ? EditMapper::textOf(classe, QStringLiteral("cycle"))
                                                                     : QStringLiteral("Primaire");
            setSelectedCycle(*lastCycle);
            // The class is only remembered here and selected at the very end, because the grades
            // may still change the cycle, and a change of cycle clears the class.
            if (EditMapper::has(classe, QStringLiteral("id")))
                lastClasseId = EditMapper::textOf(classe, QStringLiteral("id"));
            if (EditMapper::has(classe, QStringLiteral("nom")))
                lastLevel = getClassLevel(EditMapper::textOf(classe, QStringLiteral("nom")));
            co_await loadClassesByCycle(*lastCycle);
            if (!alive)
                co_return;
            // The option is carried over for "Lycée" alone, and after the cycle has been set and
            // its classes loaded.
            if (*lastCycle == QStringLiteral("Lycée") && EditMapper::has(inscription, QStringLiteral("option")))
                setSelectedOption(EditMapper::textOf(inscription, QStringLiteral("option")));
        }

        if (!m_eleveGrades.isEmpty()) {
            // The first grade record takes precedence over the last enrolment. Without a class in
            // it the map is empty, and each value below falls back on what the enrolment gave.
            const QVariantMap classe = m_eleveGrades.first().classe.value_or(QVariantMap());
            const bool passe = m_eleveGrades.first().passeClasseSuperieure;
            const QString gradesCycle = EditMapper::textOf(classe, QStringLiteral("cycle"));
            if (!gradesCycle.isEmpty()) {
                setSelectedCycle(gradesCycle);
                // The classes of the enrolment's cycle are already loaded, so a second load is
                // needed only when the grades name another cycle. With no earlier enrolment the
                // comparison is against an empty text, so the load takes place.
                if (gradesCycle != lastCycle.value_or(QString())) {
                    co_await loadClassesByCycle(gradesCycle);
                    if (!alive)
                        co_return;
                }
            }
            // Id, cycle and level fall back separately. A grade class with a name but no id gives
            // its own level together with the enrolment's class id.
            std::optional<QString> classeId = lastClasseId;
            if (EditMapper::has(classe, QStringLiteral("id")))
                classeId = EditMapper::textOf(classe, QStringLiteral("id"));
            const std::optional<QString> cycle = !gradesCycle.isEmpty() ? std::optional<QString>(gradesCycle) : lastCycle;
            std::optional<int> level = lastLevel;
            if (EditMapper::has(classe, QStringLiteral("nom")))
                level = getClassLevel(EditMapper::textOf(classe, QStringLiteral("nom")));

            // Moving up needs the pass mark of the grade record as well as a known level and
            // cycle. If one of them is missing, the student is put back in the recorded class.
            if (passe && level && cycle) {
                if (m_filteredClasses.isEmpty()) {
                    co_await loadClassesByCycle(*cycle);
                    if (!alive)
                        co_return;
                }
                // The search reads m_filteredClasses, which is why that list was filled just above
                // when it was empty.
                std::optional<QVariantMap> next = findNextClass(*level, *cycle);
                if (!next) {
                    if (m_classes.isEmpty()) {
                        co_await loadFormData();
                        if (!alive)
                            co_return;
                    }
                    QList<QVariantMap> sameCycle;
                    for (const QVariantMap &candidate : std::as_const(m_classes)) {
                        if (EditMapper::textOf(candidate, QStringLiteral("cycle")) == *cycle)
                            sameCycle << candidate;
                    }
                    if (!sameCycle.isEmpty()) {
                        // A second look among every class of the cycle, not
                        // only those the cycle's list held.
                        const QList<QVariantMap> shown = m_filteredClasses;
                        // findNextClass takes no list of its own, so the member is swapped for the
                        // length of one call and put back right after. There must be no await
                        // between these lines, or other code could see the temporary list.
                        m_filteredClasses = sameCycle;
                        next = findNextClass(*level, *cycle);
                        m_filteredClasses = shown;
                    }
                }
                // When even the wider search finds no higher class, the recorded class is
                // selected, so the form does not open without one.
                if (next)
                    setSelectedClasseId(EditMapper::textOf(*next, QStringLiteral("id")));
                else if (classeId)
                    setSelectedClasseId(*classeId);
            } else if (classeId) {
                // The student did not pass, or the level or cycle is unknown, so the same class is
                // proposed again.
                setSelectedClasseId(*classeId);
            }
        } else if (lastClasseId) {
            // Without grades nothing says whether the student passed, so the last class is kept as
            // it is.
            setSelectedClasseId(*lastClasseId);
        }

        setCurrentStep(0);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        // What was filled before the failure stays in the form; the user is told, and the error
        // goes no further than this.
        qWarning().noquote() << "Erreur lors de l'initialisation pour réinscription: " + QString::fromUtf8(error.what());
        ui().notify(QStringLiteral("Erreur lors du chargement des données de l'élève"), QStringLiteral("Erreur"),
                    WriteOutcome::Tone::Error);
    }
}

// Gathers the records in a local list and publishes it once at the end. While the controller
// lives, the stored grades are thus replaced on every outcome, by an empty list when there is no
// service, the answer is not a success or the call throws.
QCoro::Task<void> InscriptionApiController::loadEleveGrades(qint64 eleveId)
{
    const auto alive = guard();
    setIsLoadingGrades(true);
    QList<EleveGrades> grades;
    try {
        if (m_eleveApiService) {
            const QVariantMap answer = co_await m_eleveApiService->getGrades(eleveId);
            if (!alive)
                co_return;
            const QVariant data = answer.value(QStringLiteral("data"));
            // A success flag alone is not enough: the data must also be present and not null
            // before it is read as a list.
            if (answer.value(QStringLiteral("success")).toBool() && data.isValid() && !data.isNull()) {
                for (const QVariant &record : data.toList())
                    grades << EleveGrades::fromMap(record.toMap());
            }
        }
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        qWarning().noquote() << "Erreur lors du chargement des notes: " + QString::fromUtf8(error.what());
        // A record that fails to convert halfway would leave a partial list, and the class choice
        // reads the first record, so everything gathered is dropped.
        grades.clear();
    }
    setEleveGrades(grades);
    setIsLoadingGrades(false);
}

int InscriptionApiController::getClassLevel(const QString &classeName)
{
    return InscriptionClassLevels::levelOf(classeName);
}

// Looks in m_filteredClasses and not in all classes, so the answer depends on which cycle was
// loaded last. The caller has to load the right one first.
std::optional<QVariantMap> InscriptionApiController::findNextClass(int level, const QString &cycle) const
{
    return InscriptionClassLevels::findNextClass(m_filteredClasses, level, cycle);
}

// ---- Edit ----

QCoro::Task<void> InscriptionApiController::initializeForEdit(QVariantMap detail)
{
    const auto alive = guard();
    resetForm();
    setIsEditMode(true);
    // While this is set, onRemiseChanged returns at once. Otherwise writing the stored discount
    // below, with a class already selected, would start a delayed recomputation of its own.
    m_suppressFormListeners = true;
    setEditFraisRecalculated(false);
    try {
        const QVariant idValue = detail.value(QStringLiteral("id"));
        // Integer types are taken directly. Other types are read through their text, and an id
        // that is no whole number leaves the editing id unset.
        if (idValue.typeId() == QMetaType::Int || idValue.typeId() == QMetaType::LongLong
            || idValue.typeId() == QMetaType::UInt || idValue.typeId() == QMetaType::ULongLong)
            setEditingInscriptionId(idValue.toLongLong());
        else
            setEditingInscriptionId(editIntegerOf(idValue));

        const QString type = EditMapper::textOf(detail, QStringLiteral("type")).toLower();
        // Whatever is not "reinscription", a missing type included, counts as a first enrolment.
        const bool reinscription = type == QLatin1String("reinscription");
        // In edit mode a selected student no longer implies re-enrolment, so this flag alone makes
        // isReinscriptionType() answer true. The original type is kept beside it so that
        // editTypeChanged() can compare the two later.
        setForceAsReinscription(reinscription);
        setEditingOriginalType(reinscription ? QStringLiteral("reinscription") : QStringLiteral("inscription"));

        const QVariant scolariteValue = detail.value(QStringLiteral("scolarite"));
        const QVariant paiementsValue = detail.value(QStringLiteral("paiements_inscription"));
        const QVariantList paiementsInscription = editIsList(paiementsValue) ? paiementsValue.toList() : QVariantList();
        // The raw payment data is kept in a fixed shape: a fee record that is not a map becomes
        // null, and payments that are not a list become an empty one.
        setEditingPaymentDetails(QVariantMap{
            {QStringLiteral("scolarite"), editIsMap(scolariteValue) ? scolariteValue : QVariant()},
            {QStringLiteral("paiements_inscription"), paiementsInscription}});
        // Adds up what was paid for the enrolment itself, apart from the school fees. Payments of
        // "50 000" and "25000" give 75000; an unreadable amount adds 0. editInscriptionFeeDelta()
        // subtracts this total later.
        double fraisInscriptionPaye = 0;
        for (const QVariant &paiement : paiementsInscription) {
            if (editIsMap(paiement))
                fraisInscriptionPaye += editAmountWithoutSpaces(paiement.toMap().value(QStringLiteral("montant")));
        }
        setEditingFraisInscriptionPaye(fraisInscriptionPaye);

        if (editIsMap(detail.value(QStringLiteral("eleve")))) {
            const QVariantMap eleve = detail.value(QStringLiteral("eleve")).toMap();
            if (EditMapper::has(eleve, QStringLiteral("id")))
                setSelectedEleveId(EditMapper::textOf(eleve, QStringLiteral("id")));
            m_eleveNomController->setText(EditMapper::textOf(eleve, QStringLiteral("nom")));
            m_elevePrenomController->setText(EditMapper::textOf(eleve, QStringLiteral("prenom")));
            m_matriculeController->setText(EditMapper::textOf(eleve, QStringLiteral("matricule")));
            setSelectedGenre(EditMapper::genreFrom(eleve.value(QStringLiteral("genre"))));
            if (EditMapper::has(eleve, QStringLiteral("date_naissance")))
                editApplyBirthDate(*this, EditMapper::textOf(eleve, QStringLiteral("date_naissance")));
            m_lieuNaissanceController->setText(EditMapper::textOf(eleve, QStringLiteral("lieu_naissance")));
            m_eleveTelephoneController->setText(editPhoneOf(eleve, QStringLiteral("telephone")));
            // Unlike in re-enrolment, the second number does not fall back on another one, so the
            // edit form shows what the record holds.
            m_eleveTelephone2Controller->setText(editPhoneOf(eleve, QStringLiteral("telephone2")));
            m_eleveAdresseController->setText(EditMapper::textOf(eleve, QStringLiteral("adresse")));
            m_eleveEmailController->setText(EditMapper::textOf(eleve, QStringLiteral("email")));
            m_pereController->setText(EditMapper::textOf(eleve, QStringLiteral("pere")));
            m_mereController->setText(EditMapper::textOf(eleve, QStringLiteral("mere")));
            bumpElevePhoneFieldRevision();
        }

        if (editIsMap(detail.value(QStringLiteral("parent")))) {
            const QVariantMap parent = detail.value(QStringLiteral("parent")).toMap();
            withParentPhoneListenerSuppressed([&]() {
                m_parentNomController->setText(EditMapper::textOf(parent, QStringLiteral("nom")));
                m_parentPrenomController->setText(EditMapper::textOf(parent, QStringLiteral("prenom")));
                m_parentEmailController->setText(EditMapper::textOf(parent, QStringLiteral("email")));
                m_parentAdresseController->setText(EditMapper::textOf(parent, QStringLiteral("adresse")));
                m_parentProfessionController->setText(EditMapper::textOf(parent, QStringLiteral("profession")));
                m_parentTelephoneController->setText(editPhoneOf(parent, QStringLiteral("telephone")));
                if (EditMapper::has(parent, QStringLiteral("id")))
                    setSelectedParentId(EditMapper::textOf(parent, QStringLiteral("id")));
            });
            bumpParentPhoneFieldRevision();
            const QString parentPrenom = EditMapper::textOf(parent, QStringLiteral("prenom")).trimmed();
            if (m_pereController->text().trimmed().isEmpty() && !parentPrenom.isEmpty())
                m_pereController->setText(parentPrenom);
        }

        if (!m_formData || m_classes.isEmpty() || m_groupes.isEmpty()) {
            co_await loadFormData();
            if (!alive)
                co_return;
        }

        const QVariantMap classe = editIsMap(detail.value(QStringLiteral("classe")))
                                       ? detail.value(QStringLiteral("classe")).toMap()
                                       : QVariantMap();
        // The class's own cycle is preferred; the record's "section" is used only when that is
        // blank.
        QString cycle = EditMapper::textOf(classe, QStringLiteral("cycle")).trimmed();
        if (cycle.isEmpty())
            cycle = EditMapper::textOf(detail, QStringLiteral("section"));
        if (!cycle.isEmpty()) {
            // The cycle first: its change clears the class.
            setSelectedCycle(cycle);
            co_await loadClassesByCycle(cycle);
            if (!alive)
                co_return;
        }
        if (EditMapper::has(classe, QStringLiteral("id")))
            setSelectedClasseId(EditMapper::textOf(classe, QStringLiteral("id")));
        if (editIsMap(detail.value(QStringLiteral("groupe")))) {
            const QVariantMap groupe = detail.value(QStringLiteral("groupe")).toMap();
            if (EditMapper::has(groupe, QStringLiteral("id")))
                setSelectedGroupeId(EditMapper::textOf(groupe, QStringLiteral("id")));
        }
        const QString option = EditMapper::textOf(detail, QStringLiteral("option"));
        if (!option.trimmed().isEmpty())
            setSelectedOption(option);

        if (editIsMap(scolariteValue)) {
            const QVariantMap scolarite = scolariteValue.toMap();
            // The amount already paid and the payment mode must both be set before
            // applyPaidEcheancesFromScolarite(), which reads the two members to choose its branch
            // and the advance text.
            setEditingMontantDejaPaye(editAmountWithoutSpaces(scolarite.value(QStringLiteral("montant_payer"))));
            const bool parTranche =
                EditMapper::textOf(scolarite, QStringLiteral("mode_paiement")).toLower() == QLatin1String("tranche");
            // Assigned directly because setModalitePaiement() would also clear the months and
            // amounts and start a computation. A mode other than "tranche" is treated as monthly.
            assignModalitePaiement(parTranche ? QStringLiteral("tranche") : QStringLiteral("mois"));
            const double reduction = editAmountWithoutSpaces(scolarite.value(QStringLiteral("reduction")));
            // The stored discount is an amount, not a rate, so the type is set to "montant" before
            // the field is filled. A zero or unreadable discount leaves the type and field alone.
            if (reduction > 0) {
                setRemiseType(QStringLiteral("montant"));
                m_remiseController->setText(editWholeText(reduction));
            }
            applyPaidEcheancesFromScolarite(scolarite);
            // The account is only noted here, because the list of accounts is loaded further down;
            // the pending id is applied once that load has finished.
            m_pendingEditCompteJournalierId = resolveCompteJournalierIdFromDetails(scolarite, paiementsInscription);
        } else {
            // Without a fee record nothing has been paid, so the amount, the paid instalments and
            // the pending account are all cleared explicitly.
            setEditingMontantDejaPaye(0);
            setPaidEcheanceKeys({});
            m_pendingEditCompteJournalierId = std::nullopt;
        }

        co_await loadComptesJournaliers(false);
        if (!alive)
            co_return;
        applyPendingEditCompteJournalier();
    } catch (...) {
        // The flag has to be lowered on this path too, or the form would go on ignoring the user's
        // changes. The error itself goes on to the caller, unlike in re-enrolment.
        m_suppressFormListeners = false;
        throw;
    }
    m_suppressFormListeners = false;

    if (m_selectedClasseId) {
        co_await calculateFrais();
        if (!alive)
            co_return;
        // The fee answer may have reset the amounts and the advance, for instance when no advance
        // is being paid, so the instalments already paid are put back over it.
        reapplyPaidEcheancesAfterFrais();
    }
    // The computation that opens the form is not a change by the user, so the flag ends up false
    // whatever ran before.
    setEditFraisRecalculated(false);
    setCurrentStep(0);
}

// Turns the record's list of instalments into paid keys, a selection of months or a tranche count,
// and the amount paid on each. An instalment on which nothing was paid leaves no trace.
void InscriptionApiController::applyPaidEcheancesFromScolarite(const QVariantMap &scolarite)
{
    // Cleared before the early return, so a record without instalments does not keep the keys of
    // an earlier one.
    setPaidEcheanceKeys({});
    const QVariantList mois = scolarite.value(QStringLiteral("mois")).toList();
    if (!editIsList(scolarite.value(QStringLiteral("mois"))) || mois.isEmpty())
        return;

    // Finds a number after the word, with or without spaces and in either case: "Tranche 2" and
    // "tranche2" both become the key "tranche_2". A label that does not match is taken as a month.
    static const QRegularExpression tranchePattern(QStringLiteral("tranche\\s*(\\d+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QStringList keys;
    QStringList paidMonths;
    QMap<QString, double> paidAmounts;
    int highestTranche = 0;
    for (const QVariant &element : mois) {
        if (!editIsMap(element))
            continue;
        const QVariantMap echeance = element.toMap();
        const QString label = EditMapper::textOf(echeance, QStringLiteral("mois")).trimmed();
        if (label.isEmpty())
            continue;
        const double amount = editLenientAmount(echeance.value(QStringLiteral("montant"))).value_or(0);
        const QVariant restantValue = echeance.value(QStringLiteral("montant_restant"));
        // A missing or unreadable remainder is taken as the full amount, so the instalment counts
        // as unpaid. With an amount of 100000 and no remainder, the paid part is 0 and the entry
        // is skipped.
        double remaining = amount;
        if (EditMapper::textOf(restantValue).trimmed().isEmpty() == false) {
            if (const std::optional<double> read = editLenientAmount(restantValue))
                remaining = *read;
        }
        // With 100000 due and 40000 left, 60000 is paid and the instalment is partly paid. A
        // remainder above the amount gives 0 instead of a negative payment.
        double paid = std::max(0.0, amount - remaining);
        // 0.009 left is rounding, not a debt.
        const bool fullyPaid = remaining <= 0.009 && amount > 0;
        const bool partlyPaid = paid > 0.009;
        if (!fullyPaid && !partlyPaid)
            continue;
        // Also levels out odd remainders: with 100000 due and -500 left the difference would be
        // 100500, but no more than the price is recorded.
        if (fullyPaid)
            paid = amount;

        QString key;
        const QRegularExpressionMatch match = tranchePattern.match(label);
        if (match.hasMatch()) {
            bool ok = false;
            const int number = match.captured(1).toInt(&ok);
            // Numbers start at 1, so "Tranche 0", or a number too large for an int, is ignored.
            if (!ok || number < 1)
                continue;
            key = QStringLiteral("tranche_") + QString::number(number);
            highestTranche = std::max(highestTranche, number);
        } else {
            // The form's own spelling of the month is used as the key, because the selection and
            // the amounts are looked up by exact text.
            key = resolveFormMoisName(label);
            if (!paidMonths.contains(key))
                paidMonths << key;
        }
        // If an instalment is listed twice, the later amount replaces the earlier one while its
        // key is kept once.
        paidAmounts.insert(key, paid);
        if (!keys.contains(key))
            keys << key;
    }
    setPaidEcheanceKeys(keys);
    if (paidMonths.isEmpty() && highestTranche <= 0)
        return;

    // Assigned directly, since setPayerAvance() would fill in default counts and start a fee
    // computation in the middle of the filling.
    assignPayerAvance(QStringLiteral("OUI"));
    if (m_modalitePaiement == QLatin1String("tranche")) {
        // Tranches are selected as a run from the first, so the highest paid number counts and not
        // how many were paid: tranches 1 and 3 paid give 3. Month keys are dropped in this mode.
        setNombreAvanceTranches(highestTranche);
        QStringList trancheKeys;
        for (const QString &key : std::as_const(keys)) {
            if (key.startsWith(QLatin1String("tranche_")))
                trancheKeys << key;
        }
        setPaidEcheanceKeys(trancheKeys);
    } else {
        setSelectedDates(paidMonths);
        setNombreAvanceMois(paidMonths.size());
    }
    // Holds the part really paid, not the price. A later fee computation keeps a positive amount
    // up to the instalment's maximum, so 60000 paid out of 100000 stays 60000.
    m_echeanceAmounts = paidAmounts;

    // The record's own total is preferred for the advance; the sum of the instalments is used only
    // when that total is zero or less.
    if (m_editingMontantDejaPaye > 0) {
        m_avanceController->setText(editWholeText(m_editingMontantDejaPaye));
    } else {
        double total = 0;
        for (const double value : std::as_const(paidAmounts))
            total += value;
        if (total > 0)
            m_avanceController->setText(QString::number(std::llround(total)));
    }
}

std::optional<qint64> InscriptionApiController::resolveCompteJournalierIdFromDetails(
    const QVariantMap &scolarite, const QVariantList &paiementsInscription)
{
    // The account named on the fee record itself takes precedence. After it come that record's
    // payments, and last the payments of the enrolment.
    if (const auto direct = editIntegerOf(scolarite.value(QStringLiteral("compte_journalier_id"))))
        return direct;
    const auto lastOf = [](const QVariantList &paiements) -> std::optional<qint64> {
        // Walks from the end so that the last payment in the list wins. Payments without a
        // readable account id are passed over, so an earlier one can still answer.
        for (auto it = paiements.crbegin(); it != paiements.crend(); ++it) {
            if (!editIsMap(*it))
                continue;
            if (const auto id = editIntegerOf(it->toMap().value(QStringLiteral("compte_journalier_id"))))
                return id;
        }
        return std::nullopt;
    };
    const QVariant paiements = scolarite.value(QStringLiteral("paiements"));
    if (editIsList(paiements)) {
        if (const auto id = lastOf(paiements.toList()))
            return id;
    }
    return lastOf(paiementsInscription);
}

// Puts a missing service and a thrown error into the same kind of map as an answer, with "success"
// false and a message, so the caller has one thing to test. The uuid is taken by value because it
// must outlive the wait.
QCoro::Task<QVariantMap> InscriptionApiController::getInscriptionDetails(QString uuid)
{
    try {
        if (!m_inscriptionApiService)
            co_return QVariantMap{{QStringLiteral("success"), false},
                                  {QStringLiteral("message"), QStringLiteral("Erreur lors du chargement des détails: service indisponible")}};
        const QVariantMap answer = co_await m_inscriptionApiService->getInscription(uuid);
        co_return answer;
    } catch (const std::exception &error) {
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("message"),
                               QStringLiteral("Erreur lors du chargement des détails: ") + QString::fromUtf8(error.what())}};
    }
}

} // namespace app
