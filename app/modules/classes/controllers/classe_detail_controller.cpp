/*
 * Runs the class detail screen: it holds the class's subjects, the draft of the one being edited
 * and the choices of the add-subjects dialog, and sends each change through the classes service. A
 * change checks the right and the ids, awaits the service, then updates the local row or reloads
 * the list, and tells the user the outcome. Views follow through the change signals. Since the
 * controller can go while a coroutine waits, members are touched after a wait only once the guard
 * has been checked. Generation counters drop the answers of loads that a later load or edit has
 * overtaken.
 */
#include "app/modules/classes/controllers/classe_detail_controller.h"

#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/pedagogical_cycle.h"
#include "app/utils/section_session_codes.h"

#include <QHash>

namespace app {

namespace {

QString classeDetailText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The service's message when it has one, else the screen's own.
QString classeDetailMessage(const WriteOutcome &outcome, const char *fallbackKey)
{
    // A refusal and an accepted write keep their text in different places, and a text of blanks
    // counts as no message.
    const QString message = outcome.refused() ? outcome.displayMessage() : outcome.message;
    return message.trimmed().isEmpty() ? classeDetailText(fallbackKey) : message;
}

const char *classeDetailTitle(const WriteOutcome &outcome)
{
    // An outcome neither refused nor saved gets the neutral information title, so the user is not
    // told that it was saved.
    if (outcome.refused())
        return "common_error";
    return outcome.saved() ? "common_success" : "common_info";
}

std::optional<qint64> wholeNumber(const QString &text)
{
    // Surrounding blanks are allowed, the rest must be a whole number that fits 64 bits: " 12 "
    // gives 12 and "-3" gives -3, while "", "12.5" and an overflowing number give none. Range
    // checks are left to the callers.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The id of the row that links a subject to the class, which the edit methods take as `rowId`; the
// subject's own id comes from linkedMatiereIdOf.
qint64 subjectIdOf(const MatiereClasse &row)
{
    return ClasseDetailController::positiveId(row.id);
}

// Prefers the id of the embedded subject and falls back on the row's own reference when the
// subject is absent or its id is not positive; 0 when neither is usable.
qint64 linkedMatiereIdOf(const MatiereClasse &row)
{
    if (row.matiere)
        if (const qint64 id = ClasseDetailController::positiveId(row.matiere->id))
            return id;
    return ClasseDetailController::positiveId(row.matiereId);
}

} // namespace

// The class id is read from m_classe, not from the `classe` parameter, which has been moved from
// by then. This relies on m_classe being declared before m_classeId.
ClasseDetailController::ClasseDetailController(ClasseApiService &classes, SectionApiService &sections, Classe classe,
                                               QObject *parent)
    : ControllerBase(parent)
    , m_classes(classes)
    , m_sectionsService(sections)
    , m_classe(std::move(classe))
    , m_classeId(positiveId(m_classe.id))
{
    readPermissionsOf(kPermissionResource);
}

ClasseDetailController::~ClasseDetailController() = default;

// Folds every unusable id into 0, so callers test one value: "42" gives 42, while a missing id,
// "abc", "0" and "-7" all give 0.
qint64 ClasseDetailController::positiveId(const std::optional<QString> &id)
{
    const std::optional<qint64> value = wholeNumber(id.value_or(QString()));
    return value && *value > 0 ? *value : 0;
}

void ClasseDetailController::notifyText(const QString &message, const char *titleKey, WriteOutcome::Tone tone)
{
    ui().notify(message, classeDetailText(titleKey), tone);
}

// Tells the user when the right is missing, so callers just return false without a message of
// their own.
bool ClasseDetailController::requireEdit()
{
    if (canEdit())
        return true;
    notifyText(classeDetailText("common_no_permission"), "common_error", WriteOutcome::Tone::Error);
    return false;
}

// ---- The subjects ----

QCoro::Task<void> ClasseDetailController::loadMatieres()
{
    const auto alive = guard();
    // A counter, not a flag, since loads can overlap: with two under way, the first to end leaves
    // 1 and the list still counts as loading. Each path that goes on with a live controller takes
    // its own 1 off again.
    ++m_loading;
    Q_EMIT matieresChanged();
    const QList<Section> sections = co_await m_sectionsService.refreshedSections();
    if (!alive)
        co_return;
    m_sections = sections;
    if (m_classeId <= 0) {
        --m_loading;
        Q_EMIT matieresChanged();
        co_return;
    }
    // The number is taken just before the subjects are asked for. If another load or
    // replaceMatiere moves the generation on during the wait, this answer is dropped, along with
    // any error it carries.
    const quint64 generation = m_matieresGeneration.next();
    const ClasseApiService::MatieresRead read = co_await m_classes.matieres(m_classeId);
    if (!alive)
        co_return;
    --m_loading;
    if (!m_matieresGeneration.isCurrent(generation)) {
        Q_EMIT matieresChanged();
        co_return;
    }
    // On failure the subjects already shown stay in place and only a message is added.
    if (read.ok())
        m_matieres = read.items;
    else
        notifyText(classeDetailMessage(*read.failure, "classe_detail_load_error"), "common_error",
                   WriteOutcome::Tone::Error);
    Q_EMIT matieresChanged();
}

// Depends on m_sections, so the result can change once loadMatieres has stored the sections;
// groupedMatieres takes its order from here.
QStringList ClasseDetailController::sessions() const
{
    return sessionsForClass(m_classe.id, m_classe.cycle, m_sections);
}

QList<MatieresOfSession> ClasseDetailController::groupedMatieres() const
{
    return groupMatieresBySession(m_matieres, sessions());
}

QList<MatieresOfSession> ClasseDetailController::filterGroups(const QList<MatieresOfSession> &groups,
                                                              const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return groups;
    QList<MatieresOfSession> kept;
    for (const MatieresOfSession &group : groups) {
        MatieresOfSession filtered{group.key, {}};
        for (const MatiereClasse &row : group.matieres) {
            // A row without an embedded subject has neither name nor code to search, so any query
            // that is not blank leaves it out.
            const QString nom = row.matiere ? row.matiere->nom.toLower() : QString();
            const QString code = row.matiere ? row.matiere->code.value_or(QString()).toLower() : QString();
            if (nom.contains(wanted) || code.contains(wanted))
                filtered.matieres << row;
        }
        if (!filtered.matieres.isEmpty())
            kept << filtered;
    }
    return kept;
}

ClasseDetailController::Figures ClasseDetailController::figures() const
{
    Figures figures;
    figures.subjects = int(m_matieres.size());
    for (const MatiereClasse &row : m_matieres)
        if (row.exclureMoyenne)
            ++figures.excluded;
    // Counts the groups actually built from the subjects, not the session codes of the class.
    figures.sessions = int(groupedMatieres().size());
    return figures;
}

QString ClasseDetailController::sessionLabel(const QString &session)
{
    const QString key = SectionSessionCodes::normalize(session);
    if (key.isEmpty() || key == SectionSessionCodes::kWithoutSession)
        return classeDetailText("classe_detail_session_unspecified");
    // The lookup is by exact text, and the codes are spelled "trimetre" and "semetre" where the
    // translation keys have "trimestre" and "semestre". Aligning one spelling with the other would
    // break the match.
    static const QHash<QString, QString> known{
        {SectionSessionCodes::kAnnee, QStringLiteral("classe_detail_session_annee")},
        {QStringLiteral("1er_trimetre"), QStringLiteral("classe_detail_session_1er_trimestre")},
        {QStringLiteral("2eme_trimetre"), QStringLiteral("classe_detail_session_2eme_trimestre")},
        {QStringLiteral("3eme_trimetre"), QStringLiteral("classe_detail_session_3eme_trimestre")},
        {QStringLiteral("1er_semetre"), QStringLiteral("classe_detail_session_1er_semestre")},
        {QStringLiteral("2eme_semetre"), QStringLiteral("classe_detail_session_2eme_semestre")},
    };
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return AppTranslations::tr(*it);
    // A code without a translation is still readable: "a_b" is shown as "a b". The copy is needed
    // because replace changes the string in place and `key` is const.
    return QString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// An option added here also needs an entry in optionLabel, or its raw code is shown instead of a
// label.
const QStringList &ClasseDetailController::lyceeOptions()
{
    static const QStringList options{QStringLiteral("science_sociale"), QStringLiteral("science_experimentale"),
                                     QStringLiteral("science_mathematique")};
    return options;
}

QString ClasseDetailController::optionLabel(const QString &option)
{
    const QString value = option.trimmed();
    if (value.isEmpty())
        return classeDetailText("classe_detail_option_none");
    static const QHash<QString, QString> labels{
        {QStringLiteral("science_sociale"), QStringLiteral("classe_detail_option_science_sociale")},
        {QStringLiteral("science_experimentale"), QStringLiteral("classe_detail_option_science_experimentale")},
        {QStringLiteral("science_mathematique"), QStringLiteral("classe_detail_option_science_mathematique")}};
    const auto it = labels.constFind(value);
    return it == labels.constEnd() ? value : AppTranslations::tr(*it);
}

bool ClasseDetailController::isLyceeClass() const
{
    return isLyceePedagogicalCycle(m_classe.cycle);
}

// Needs both a lycée cycle and a year mark somewhere in the name. "Terminale A" in cycle "Lycée"
// is lowered to "terminale a", which holds "terminal", so it matches; "10ème" holds no mark and
// does not. Lowering keeps accents, hence the spellings with and without them.
bool ClasseDetailController::isSpecialCoefClass(const Classe &classe)
{
    const QString cycle = classe.cycle.value_or(QString()).toLower();
    if (cycle != QStringLiteral("lycée") && cycle != QLatin1String("lycee"))
        return false;
    const QString nom = classe.nom.toLower();
    static const QStringList marks{QStringLiteral("11"),        QStringLiteral("12"),        QStringLiteral("terminal"),
                                   QStringLiteral("onzième"),   QStringLiteral("douzième"),  QStringLiteral("onzieme"),
                                   QStringLiteral("douzieme")};
    for (const QString &mark : marks)
        if (nom.contains(mark))
            return true;
    return false;
}

// The pointer leads into m_matieres, so it is good only until that list changes. Copy the row
// before a co_await, as persistCompetences does.
const MatiereClasse *ClasseDetailController::matiereById(qint64 rowId) const
{
    for (const MatiereClasse &row : m_matieres)
        if (subjectIdOf(row) == rowId)
            return &row;
    return nullptr;
}

// Swaps the row in place so its position is kept until the next load. When no row has this id
// nothing changes, no signal goes out and a load under way stays valid.
void ClasseDetailController::replaceMatiere(qint64 rowId, const MatiereClasse &record)
{
    for (MatiereClasse &row : m_matieres) {
        if (subjectIdOf(row) == rowId) {
            row = record;
            // A load under way may still hold the old values.
            m_matieresGeneration.invalidate();
            Q_EMIT matieresChanged();
            return;
        }
    }
}

// ---- Editing one subject ----

void ClasseDetailController::startEditingCoefficient(const QString &rowId)
{
    const MatiereClasse *row = matiereById(positiveId(rowId));
    if (!row || !canEdit())
        return;
    // The id is kept as text and turned into a number again when saving. The draft is a separate
    // copy, so typing does not touch the row in m_matieres.
    m_editingId = rowId;
    m_draft.coefficient = QString::number(row->coefficient.value_or(0));
    m_draft.ss = QString::number(row->coefficientSs.value_or(0));
    m_draft.se = QString::number(row->coefficientSe.value_or(0));
    m_draft.sm = QString::number(row->coefficientSm.value_or(0));
    const QString session = SectionSessionCodes::normalize(row->session.value_or(QString()));
    // A row without a session starts on the first session of the class; value(0) gives an empty
    // string, not a failure, when there is none.
    m_draft.session = session.isEmpty() ? sessions().value(0) : session;
    m_draft.option = row->optionLycee.value_or(QString());
    Q_EMIT editChanged();
}

void ClasseDetailController::cancelEditingCoefficient()
{
    m_editingId.reset();
    m_draft = CoefficientDraft();
    Q_EMIT editChanged();
}

QCoro::Task<bool> ClasseDetailController::saveCoefficient()
{
    if (!m_editingId || !requireEdit())
        co_return false;
    const qint64 rowId = positiveId(m_editingId);
    if (m_classeId <= 0 || rowId <= 0)
        co_return false;
    ClasseApiService::MatiereClasseEdit edit;
    // A blank session is left unset in the edit, whereas the option is set even when blank.
    const QString session = SectionSessionCodes::normalize(m_draft.session);
    if (!session.isEmpty())
        edit.session = session;
    edit.optionLycee = m_draft.option;
    // Only the fields that fit the class are filled: three coefficients for a special class,
    // otherwise the single one. A draft of "4" is sent as 4, and "4.5" leaves the field unset.
    if (isSpecialCoefClass()) {
        edit.coefficientSs = wholeNumber(m_draft.ss);
        edit.coefficientSe = wholeNumber(m_draft.se);
        edit.coefficientSm = wholeNumber(m_draft.sm);
    } else {
        edit.coefficient = wholeNumber(m_draft.coefficient);
    }
    const auto alive = guard();
    const WriteResult<MatiereClasse> result = co_await m_classes.updateCoefficient(m_classeId, rowId, edit);
    // The controller is gone, so only the local result may be read; the caller still learns
    // whether the write was accepted.
    if (!alive)
        co_return !result.outcome.refused();
    // A refusal leaves the editing id and the draft as they were, so the user can correct the
    // values and save again.
    if (result.outcome.refused()) {
        notifyText(classeDetailMessage(result.outcome, "classe_detail_coef_error"), "common_error",
                   WriteOutcome::Tone::Error);
        co_return false;
    }
    // Editing ends before the row is replaced, so listeners to matieresChanged no longer find this
    // row being edited.
    m_editingId.reset();
    m_draft.coefficient.clear();
    m_draft.ss.clear();
    m_draft.se.clear();
    m_draft.sm.clear();
    Q_EMIT editChanged();
    if (result.record)
        replaceMatiere(rowId, *result.record);
    notifyText(classeDetailMessage(result.outcome, "classe_detail_coef_saved"), classeDetailTitle(result.outcome),
               result.outcome.tone());
    // The record returned by the service shows at once; the reload then brings the whole list up
    // to date.
    co_await loadMatieres();
    co_return true;
}

QCoro::Task<bool> ClasseDetailController::updateExclureMoyenne(qint64 rowId, bool exclure)
{
    if (!requireEdit() || m_classeId <= 0 || rowId <= 0)
        co_return false;
    const auto alive = guard();
    const WriteResult<MatiereClasse> result = co_await m_classes.updateExclureMoyenne(m_classeId, rowId, exclure);
    if (!alive)
        co_return !result.outcome.refused();
    if (result.outcome.refused()) {
        notifyText(classeDetailMessage(result.outcome, "common_error"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    if (result.record) {
        replaceMatiere(rowId, *result.record);
    } else if (const MatiereClasse *row = matiereById(rowId)) {
        // Without a record from the service the new value is set locally. The copy is changed and
        // handed to replaceMatiere, so the row swap, the generation change and the signal stay in
        // one place.
        MatiereClasse copy = *row;
        copy.exclureMoyenne = exclure;
        copy.updatedAt = PreciseDateTime::now();
        replaceMatiere(rowId, copy);
    }
    notifyText(classeDetailText(exclure ? "classe_detail_exclude_moyenne_enabled"
                                        : "classe_detail_exclude_moyenne_disabled"),
               classeDetailTitle(result.outcome), result.outcome.tone());
    co_return true;
}

QCoro::Task<bool> ClasseDetailController::updateOrdre(qint64 rowId, QString text)
{
    // Saves are tracked by row: a second save of the same row is ignored while the first runs, but
    // other rows can be saved meanwhile.
    if (!requireEdit() || m_classeId <= 0 || rowId <= 0 || m_savingOrdre.contains(rowId))
        co_return false;
    const std::optional<qint64> ordre = wholeNumber(text);
    // "0" is accepted; "-1", "2.5" and an empty text are refused before anything is sent.
    if (!ordre || *ordre < 0) {
        notifyText(classeDetailText("classe_detail_ordre_invalid"), "common_error", WriteOutcome::Tone::Warning);
        co_return false;
    }
    const auto alive = guard();
    m_savingOrdre << rowId;
    Q_EMIT savingChanged();
    const WriteResult<MatiereClasse> result = co_await m_classes.updateOrdre(m_classeId, rowId, *ordre);
    if (!alive)
        co_return !result.outcome.refused();
    // Released before the outcome is looked at, so a refused save does not leave the row locked.
    m_savingOrdre.removeAll(rowId);
    Q_EMIT savingChanged();
    if (result.outcome.refused()) {
        notifyText(classeDetailMessage(result.outcome, "classe_detail_ordre_save_error"), "common_error",
                   WriteOutcome::Tone::Error);
        co_return false;
    }
    if (result.record)
        replaceMatiere(rowId, *result.record);
    notifyText(classeDetailText("classe_detail_ordre_saved"), classeDetailTitle(result.outcome),
               result.outcome.tone());
    co_return true;
}

QCoro::Task<bool> ClasseDetailController::appendCompetence(qint64 rowId, QString text)
{
    if (!requireEdit())
        co_return false;
    const QString competence = text.trimmed();
    // Each save sends the whole list, so a second one built from the same starting list would lose
    // the first one's addition. Hence one save at a time.
    if (competence.isEmpty() || isSavingCompetences())
        co_return false;
    QStringList list;
    if (const MatiereClasse *row = matiereById(rowId))
        list = row->competences.value_or(QStringList());
    for (const QString &existing : std::as_const(list)) {
        // With "Lecture" in the list, "lecture" is refused as a duplicate.
        if (existing.compare(competence, Qt::CaseInsensitive) == 0 || existing.toLower() == competence.toLower()) {
            notifyText(classeDetailText("classe_detail_competence_duplicate"), "common_error",
                       WriteOutcome::Tone::Warning);
            co_return false;
        }
    }
    list << competence;
    const bool saved = co_await persistCompetences(rowId, list);
    co_return saved;
}

QCoro::Task<bool> ClasseDetailController::removeCompetence(qint64 rowId, QString label)
{
    if (!requireEdit() || isSavingCompetences())
        co_return false;
    const auto alive = guard();
    const QString title = classeDetailText("classe_detail_competence_delete_title");
    const QMap<QString, QString> params{{QStringLiteral("label"), label}};
    const QString message = AppTranslations::trParams(QStringLiteral("classe_detail_competence_delete_message"), params);
    const QString confirmLabel = classeDetailText("common_delete");
    const QString cancelLabel = classeDetailText("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, confirmLabel, cancelLabel);
    if (!alive || !confirmed)
        co_return false;
    // The list is read after the question is answered, not before, since the row may have been
    // replaced while the dialog was open.
    QStringList list;
    if (const MatiereClasse *row = matiereById(rowId))
        list = row->competences.value_or(QStringList());
    list.removeAll(label);
    const bool saved = co_await persistCompetences(rowId, list);
    co_return saved;
}

QCoro::Task<bool> ClasseDetailController::saveCompetences(qint64 rowId, QStringList competences)
{
    if (!requireEdit())
        co_return false;
    const auto alive = guard();
    const bool saved = co_await persistCompetences(rowId, competences);
    // persistCompetences can return true after the controller has gone, so `alive` is checked as
    // well before the message.
    if (saved && alive)
        notifyText(classeDetailText("classe_detail_competences_saved"), "common_success",
                   WriteOutcome::Tone::Success);
    co_return saved;
}

// Shared by the three competence methods, which check the edit right first; this one checks only
// the ids. It reports a refusal itself, so its callers add no error message.
QCoro::Task<bool> ClasseDetailController::persistCompetences(qint64 rowId, QStringList competences)
{
    if (m_classeId <= 0 || rowId <= 0)
        co_return false;
    const auto alive = guard();
    // A copy, because a pointer into m_matieres might not survive a list change during the wait.
    // It stays empty when the row is not in the list.
    std::optional<MatiereClasse> current;
    if (const MatiereClasse *row = matiereById(rowId))
        current = *row;
    ++m_savingCompetences;
    Q_EMIT savingChanged();
    const WriteResult<MatiereClasse> result =
        co_await m_classes.updateMatiereCompetences(m_classeId, rowId, competences, current);
    if (!alive)
        co_return !result.outcome.refused();
    --m_savingCompetences;
    Q_EMIT savingChanged();
    if (result.outcome.refused()) {
        notifyText(classeDetailMessage(result.outcome, "classe_detail_competences_error"), "common_error",
                   WriteOutcome::Tone::Error);
        co_return false;
    }
    if (result.record)
        replaceMatiere(rowId, *result.record);
    co_return true;
}

QCoro::Task<bool> ClasseDetailController::removeMatiere(qint64 rowId)
{
    if (!canDelete()) {
        notifyText(classeDetailText("common_no_permission"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    if (m_classeId <= 0 || rowId <= 0)
        co_return false;
    const auto alive = guard();
    const QString title = classeDetailText("classe_detail_remove_subject_title");
    const QString message = classeDetailText("classe_detail_remove_subject_body");
    const QString confirmLabel = classeDetailText("common_delete");
    const QString cancelLabel = classeDetailText("common_cancel");
    const bool confirmed = co_await ui().confirm(title, message, confirmLabel, cancelLabel);
    if (!alive || !confirmed)
        co_return false;
    // Sent only after the user has confirmed and the controller is known to be still there; the
    // wait for the answer can be long.
    const WriteOutcome outcome = co_await m_classes.removeMatiere(m_classeId, rowId);
    if (!alive)
        co_return !outcome.refused();
    if (outcome.refused()) {
        notifyText(classeDetailMessage(outcome, "classe_detail_remove_subject_error"), "common_error",
                   WriteOutcome::Tone::Error);
        co_return false;
    }
    notifyText(classeDetailMessage(outcome, "classe_detail_subject_removed"), classeDetailTitle(outcome),
               outcome.tone());
    // No row is taken out by hand: the list is read again, and the removed subject stays visible
    // until that answer comes.
    co_await loadMatieres();
    co_return true;
}

QCoro::Task<bool> ClasseDetailController::deleteClasse()
{
    if (!canDelete()) {
        notifyText(classeDetailText("common_no_permission"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    if (m_classeId == 0 && !m_classe.id) {
        notifyText(classeDetailText("classe_api_invalid_id"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    // Parsed again because m_classeId is 0 for negative ids, which are accepted here: "-5" is
    // passed on as -5. Only text that is not a whole number, or 0, is refused.
    const std::optional<qint64> id = wholeNumber(m_classe.id.value_or(QString()));
    if (!id || *id == 0) {
        notifyText(classeDetailText("classe_api_invalid_id"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    const auto alive = guard();
    const QString title = classeDetailText("classe_api_delete_title");
    const QMap<QString, QString> params{{QStringLiteral("name"), m_classe.nom}};
    const QString message = AppTranslations::trParams(QStringLiteral("classe_api_delete_body"), params);
    const QString confirmLabel = classeDetailText("classe_api_delete");
    const QString cancelLabel = classeDetailText("classe_api_cancel");
    const bool confirmed = co_await ui().confirm(title, message, confirmLabel, cancelLabel);
    if (!alive || !confirmed)
        co_return false;
    const WriteOutcome outcome = co_await m_classes.deleteClasse(*id);
    if (!alive)
        co_return !outcome.refused();
    if (outcome.refused()) {
        notifyText(classeDetailMessage(outcome, "classe_api_delete_error"), "common_error", WriteOutcome::Tone::Error);
        co_return false;
    }
    notifyText(classeDetailMessage(outcome, "classe_api_deleted_success"), classeDetailTitle(outcome),
               outcome.tone());
    // Leaving the screen drops the controller with its route, so this comes last and no member is
    // used after it.
    ui().back();
    co_return true;
}

// ---- The add-subjects dialog ----

void ClasseDetailController::openAddMatieres()
{
    m_ticked.clear();
    m_chosenSession.clear();
    m_chosenOption.clear();
    // An answer still on its way from an earlier opening is now dropped. It will not clear the
    // loading flag either, so that is done here.
    m_availableGeneration.invalidate();
    m_availableLoading = false;
    m_availableLoaded = false;
    m_availableError.clear();
    Q_EMIT addStateChanged();
}

void ClasseDetailController::chooseSession(const QString &session)
{
    m_chosenSession = SectionSessionCodes::normalize(session);
    Q_EMIT addStateChanged();
    // The task starts at once and is not awaited; its result reaches the view through
    // addStateChanged.
    loadAvailableMatieres();
}

void ClasseDetailController::chooseOption(const QString &option)
{
    m_chosenOption = option.trimmed();
    Q_EMIT addStateChanged();
    loadAvailableMatieres();
}

// The order of the tests matters. A missing session hides whatever an earlier load left, and a
// running load hides an earlier error. A session chosen before any load has finished reads as
// loading, not as an empty list.
ClasseDetailController::AvailableState ClasseDetailController::availableState() const
{
    if (m_chosenSession.isEmpty())
        return AvailableState::NeedSession;
    if (m_availableLoading)
        return AvailableState::Loading;
    if (!m_availableError.isEmpty())
        return AvailableState::Failed;
    if (!m_availableLoaded)
        return AvailableState::Loading;
    return m_available.isEmpty() ? AvailableState::AllLinked : AvailableState::List;
}

QCoro::Task<void> ClasseDetailController::loadAvailableMatieres()
{
    const auto alive = guard();
    const quint64 generation = m_availableGeneration.next();
    m_availableLoading = true;
    Q_EMIT addStateChanged();
    const ClasseApiService::AvailableMatieres answer = co_await m_classes.availableMatieres();
    // An overtaken answer leaves the loading flag alone, because it belongs to the newer request.
    if (!alive || !m_availableGeneration.isCurrent(generation))
        co_return;
    m_availableLoading = false;
    m_availableLoaded = true;
    m_availableOffline = answer.offline;
    m_available.clear();
    if (!answer.ok()) {
        m_availableError = answer.failure->displayMessage().trimmed().isEmpty()
                               ? classeDetailText("classe_detail_available_error")
                               : answer.failure->displayMessage();
        notifyText(m_availableError, "common_error", WriteOutcome::Tone::Error);
    } else {
        m_availableError.clear();
        // The subjects already linked for this session and option are not
        // offered again.
        QList<qint64> linked;
        if (m_classeId > 0) {
            for (const MatiereClasse &row : std::as_const(m_matieres)) {
                const bool sameSession = m_chosenSession.isEmpty()
                                         || SectionSessionCodes::sameSession(row.session.value_or(QString()),
                                                                             m_chosenSession);
                const QString option = row.optionLycee.value_or(QString()).trimmed();
                // No chosen option matches only rows without one. With "annee" and no option
                // chosen, a subject linked for "annee" without an option is hidden, but one linked
                // for "annee" with "science_sociale" is still offered.
                const bool sameOption = m_chosenOption.isEmpty() ? option.isEmpty() : option == m_chosenOption;
                if (sameSession && sameOption)
                    if (const qint64 id = linkedMatiereIdOf(row))
                        linked << id;
            }
        }
        // `linked` never holds 0, so a subject without a positive id stays listed, though
        // setTicked does not accept it.
        for (const MatiereRef &matiere : answer.items)
            if (!linked.contains(positiveId(matiere.id)))
                m_available << matiere;
    }
    // A tick the new list no longer shows is not sent.
    QList<qint64> kept;
    // Keeps the order of ticking. After a failed load m_available is empty, so all ticks go.
    for (qint64 id : std::as_const(m_ticked))
        for (const MatiereRef &matiere : std::as_const(m_available))
            if (positiveId(matiere.id) == id && !kept.contains(id))
                kept << id;
    m_ticked = kept;
    Q_EMIT addStateChanged();
}

// Ticking twice changes nothing and sends no signal; ids are kept in the order they were ticked.
void ClasseDetailController::setTicked(qint64 matiereId, bool ticked)
{
    if (matiereId <= 0)
        return;
    if (ticked && !m_ticked.contains(matiereId))
        m_ticked << matiereId;
    else if (!ticked)
        m_ticked.removeAll(matiereId);
    else
        return;
    Q_EMIT addStateChanged();
}

// Tells the view whether adding can be offered; addTickedMatieres makes its own checks and does
// not rely on it.
bool ClasseDetailController::canAddTicked() const
{
    return canEdit() && !m_chosenSession.isEmpty() && !m_ticked.isEmpty() && !m_adding && !m_availableLoading;
}

QCoro::Task<bool> ClasseDetailController::addTickedMatieres()
{
    if (!requireEdit())
        co_return false;
    if (m_ticked.isEmpty() || m_chosenSession.isEmpty() || m_adding || m_classeId <= 0)
        co_return false;
    const auto alive = guard();
    // Set before the wait so that a second press during the request returns false instead of
    // sending the subjects twice.
    m_adding = true;
    Q_EMIT addStateChanged();
    // No chosen option is passed as an unset value, not as an empty string.
    std::optional<QString> option;
    if (!m_chosenOption.isEmpty())
        option = m_chosenOption;
    const WriteResult<QList<MatiereClasse>> result =
        co_await m_classes.addMatieres(m_classeId, m_ticked, m_chosenSession, option);
    if (!alive)
        co_return !result.outcome.refused();
    m_adding = false;
    // Ticks, session and option survive a refusal, so the user can try again; they are cleared
    // only once the service has accepted.
    if (result.outcome.refused()) {
        Q_EMIT addStateChanged();
        notifyText(classeDetailMessage(result.outcome, "classe_detail_add_error"), "common_error",
                   WriteOutcome::Tone::Error);
        co_return false;
    }
    m_ticked.clear();
    m_chosenSession.clear();
    m_chosenOption.clear();
    Q_EMIT addStateChanged();
    notifyText(classeDetailMessage(result.outcome, "classe_detail_subjects_added"), classeDetailTitle(result.outcome),
               result.outcome.tone());
    co_await loadMatieres();
    co_return true;
}

} // namespace app
