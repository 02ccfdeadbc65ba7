/*
 * Stands in for the list controller so that the student screens can be tested without services or
 * a back end. A test fills the public fields, calls changed() to make the screen read them again
 * through the getters, then acts on the widgets and compares the call log. Requests from the
 * screen are logged but not carried out: asking for a page or a sort leaves the fields as they
 * were, and the test sets the new state itself. The parent's phone text is the exception, being
 * stored and not logged. A helper builds sample students by fixed formulas, so a given count
 * yields the same list on each run.
 */
#pragma once

#include "app/modules/eleves/views/eleves_screen_port.h"

#include <QStringList>

namespace elevestest {

// A list controller's answers held in plain fields, and every call the
// screen makes written down ("goToPage 3", "setSort nom ASC"...).
class FakeElevesPort : public app::ElevesScreenPort
{
public:
    // Writing to the fields emits nothing, so a screen already built learns of a change only when
    // changed() is called.
    QList<app::Eleve> rows;
    bool loading = false;
    bool refreshing = false;
    bool loadingMore = false;
    // The paging numbers and totals are independent of `rows`. A test can show page 3 of 7 with
    // two rows, but must keep the numbers consistent itself when the screen combines them.
    int page = 1;
    int last = 1;
    int size = 50;
    int total = 0;
    int inscrits = 0;
    int nonInscrits = 0;
    bool table = false;
    bool filterBar = false;
    QString error;
    // The starting sort is the creation date, newest first. setSort() only logs, so a test that
    // needs another sort shown writes these two fields.
    QString field = QStringLiteral("created_at");
    QString direction = QStringLiteral("DESC");
    app::EleveFilterValues values;
    QString phone;
    QVariantList classList;
    QVariantList groupList;
    // Everything is granted at the start; a test for a missing right switches off the one it is
    // about.
    app::EleveListRights granted{true, true, true};
    bool creer = true;
    bool exportingPdf = false;
    bool exportingExcel = false;
    bool downloadingA4 = false;
    bool importing = false;
    bool searchingParent = false;
    bool carteMode = false;
    // Ids of the ticked students, as text. The selected count is the length of this list, so an id
    // entered twice counts twice and an id absent from `rows` still counts.
    QStringList carteKeys;
    bool downloadingBatch = false;
    bool reinscriptionMode = false;
    QStringList reinscriptionKeys;
    // Grows in the order of the calls and is not emptied here. Clear it after building the screen
    // when only the calls of a later action matter.
    QStringList calls;

    // Announces the rows before the state, so a slot on stateChanged that is connected directly
    // runs after those on rowsChanged. Set all the fields first, as both signals make the screen
    // read them.
    void changed()
    {
        Q_EMIT rowsChanged();
        Q_EMIT stateChanged();
    }

    QList<app::Eleve> eleves() const override { return rows; }
    bool isLoading() const override { return loading; }
    bool isRefreshing() const override { return refreshing; }
    bool isLoadingMore() const override { return loadingMore; }
    int currentPage() const override { return page; }
    int lastPage() const override { return last; }
    int perPage() const override { return size; }
    int totalEleves() const override { return total; }
    int totalInscrits() const override { return inscrits; }
    int totalNonInscrits() const override { return nonInscrits; }
    bool isTableView() const override { return table; }
    bool showFilterBar() const override { return filterBar; }
    QString errorMessage() const override { return error; }
    QString sortField() const override { return field; }
    QString sortDirection() const override { return direction; }
    app::EleveFilterValues filters() const override { return values; }
    QString parentPhoneText() const override { return phone; }
    QVariantList classes() const override { return classList; }
    QVariantList groupes() const override { return groupList; }
    app::EleveListRights rights() const override { return granted; }
    bool canCreerEleve() const override { return creer; }
    bool isExportingPdf() const override { return exportingPdf; }
    bool isExportingExcel() const override { return exportingExcel; }
    bool isDownloadingCartesA4() const override { return downloadingA4; }
    bool isImporting() const override { return importing; }
    bool isSearchingParent() const override { return searchingParent; }
    bool isCarteSelectionMode() const override { return carteMode; }
    int selectedCarteCount() const override { return int(carteKeys.size()); }
    bool isDownloadingCartesBatch() const override { return downloadingBatch; }
    // A student without an id is looked up as an empty string, so it counts as ticked only if the
    // list holds an empty key.
    bool isCarteRowSelected(const app::Eleve &e) const override { return carteKeys.contains(e.id.value_or(QString())); }
    bool isReinscriptionSelectionMode() const override { return reinscriptionMode; }
    int selectedReinscriptionCount() const override { return int(reinscriptionKeys.size()); }
    bool isReinscriptionRowSelected(const app::Eleve &e) const override
    {
        // Same lookup as for the cards, but on its own list: the two selections do not affect each
        // other.
        return reinscriptionKeys.contains(e.id.value_or(QString()));
    }
    bool isReinscriptionEligible(const app::Eleve &e) const override
    {
        // An unknown enrolment counts as not enrolled. With the right granted, a student whose
        // isInscrit is false or absent is eligible; without it, nobody is.
        return !e.isInscrit.value_or(false) && granted.canReinscrire;
    }

    // The width is written in its short form, so 1280.0 is logged as "applyDefaultViewMode 1280".
    void applyDefaultViewMode(double width) override { calls << QStringLiteral("applyDefaultViewMode %1").arg(width); }
    void loadFormData() override { calls << QStringLiteral("loadFormData"); }
    // A bool goes through arg() as a number: the log reads "loadEleves 1" or "loadEleves 0", not
    // true or false. The two switches below, setHasPhotoOnly and setIncompleteOnly, are written
    // the same way.
    void loadEleves(bool force) override { calls << QStringLiteral("loadEleves %1").arg(force); }
    void loadMoreEleves() override { calls << QStringLiteral("loadMoreEleves"); }
    void loadEleveStats() override { calls << QStringLiteral("loadEleveStats"); }
    void refreshData() override { calls << QStringLiteral("refreshData"); }
    void refreshOnScreenEnter() override { calls << QStringLiteral("refreshOnScreenEnter"); }
    // `page` stays as it is. To play the controller's part, a test sets it and then calls
    // changed().
    void goToPage(int p) override { calls << QStringLiteral("goToPage %1").arg(p); }
    void loadNextPage() override { calls << QStringLiteral("loadNextPage"); }
    void loadPreviousPage() override { calls << QStringLiteral("loadPreviousPage"); }
    void setPerPage(int s) override { calls << QStringLiteral("setPerPage %1").arg(s); }
    void toggleViewMode() override { calls << QStringLiteral("toggleViewMode"); }
    // The text is logged exactly as the screen passes it, spaces included, so a test can tell
    // whether the screen trimmed it.
    void searchEleves(const QString &text) override { calls << QStringLiteral("searchEleves ") + text; }
    void clearSearch() override { calls << QStringLiteral("clearSearch"); }
    // Both values are filled in by a single arg() call, so a percent sign followed by a digit in
    // the first is not replaced by the second.
    void setSort(const QString &f, const QString &d) override { calls << QStringLiteral("setSort %1 %2").arg(f, d); }
    void setFiltre(const QString &f) override { calls << QStringLiteral("setFiltre ") + f; }
    void filterByCycle(const QString &c) override { calls << QStringLiteral("filterByCycle ") + c; }
    void filterByClasse(std::optional<qint64> id) override
    {
        // A cleared filter is logged as "none", which keeps it apart from an id of 0.
        calls << QStringLiteral("filterByClasse ") + (id ? QString::number(*id) : QStringLiteral("none"));
    }
    void filterByGroupe(std::optional<qint64> id) override
    {
        calls << QStringLiteral("filterByGroupe ") + (id ? QString::number(*id) : QStringLiteral("none"));
    }
    void setHasPhotoOnly(bool on) override { calls << QStringLiteral("setHasPhotoOnly %1").arg(on); }
    void setIncompleteOnly(bool on) override { calls << QStringLiteral("setIncompleteOnly %1").arg(on); }
    void resetFilters() override { calls << QStringLiteral("resetFilters"); }
    // Stored because the search below takes no argument and reads the text from here. Typing
    // therefore leaves no line in the log.
    void setParentPhoneText(const QString &text) override { phone = text; }
    // Logs the phone text held at this moment, so one entry shows both that the search was started
    // and with which number.
    void searchParentAndApplyListFilter() override { calls << QStringLiteral("searchParent ") + phone; }
    void clearParentListFilter() override { calls << QStringLiteral("clearParentListFilter"); }
    void exportListToExcel() override { calls << QStringLiteral("exportListToExcel"); }
    void exportListToPdf() override { calls << QStringLiteral("exportListToPdf"); }
    void downloadFilteredCartesA4Batch() override { calls << QStringLiteral("downloadFilteredCartesA4Batch"); }
    void openImport() override { calls << QStringLiteral("openImport"); }
    bool ensureAfficherEleve() override
    {
        // Logged before the answer is given, so a refused check is visible too. With canAfficher
        // off, a test can expect this entry and no "details" entry after it.
        calls << QStringLiteral("ensureAfficherEleve");
        return granted.canAfficher;
    }
    // The row actions use short labels followed by the id, as in "details 100". Without an id the
    // label keeps its trailing space, which an exact comparison must include.
    void showEleveDetails(const app::Eleve &e) override { calls << QStringLiteral("details ") + e.id.value_or(QString()); }
    void showCompleterDossier(const app::Eleve &e) override
    {
        calls << QStringLiteral("completer ") + e.id.value_or(QString());
    }
    void showReinscription(const app::Eleve &e) override
    {
        calls << QStringLiteral("reinscription ") + e.id.value_or(QString());
    }
    void promptEditMatricule(const app::Eleve &e) override
    {
        calls << QStringLiteral("matricule ") + e.id.value_or(QString());
    }
    void downloadCarteForEleve(const app::Eleve &e) override { calls << QStringLiteral("carte ") + e.id.value_or(QString()); }
    void toggleCarteRowSelection(const app::Eleve &e) override
    {
        // `carteKeys` is not changed, so the row does not become ticked by itself; the test edits
        // the list and calls changed().
        calls << QStringLiteral("toggleCarte ") + e.id.value_or(QString());
    }
    void selectAllFilteredCarteEligible() override { calls << QStringLiteral("selectAllCarte"); }
    void downloadSelectedCartesA4Batch() override { calls << QStringLiteral("downloadSelectedCartes"); }
    void toggleReinscriptionRowSelection(const app::Eleve &e) override
    {
        calls << QStringLiteral("toggleReinscription ") + e.id.value_or(QString());
    }
    void selectAllFilteredReinscriptionEligible() override { calls << QStringLiteral("selectAllReinscription"); }
    void launchReinscriptionMultiple() override { calls << QStringLiteral("launchReinscriptionMultiple"); }
};

// Students for the screens: names, classes, groups, parents, statuses.
inline QList<app::Eleve> sampleEleves(int count)
{
    // Six family names and six first names, stepped through at different speeds below. A full name
    // first comes back at the thirteenth student, where i = 12 gives the same pair as i = 0.
    static const QStringList noms{QStringLiteral("Camara"), QStringLiteral("Diallo"), QStringLiteral("Bah"),
                                  QStringLiteral("Soumah"), QStringLiteral("Keïta"), QStringLiteral("Sylla")};
    static const QStringList prenoms{QStringLiteral("Aïssatou"), QStringLiteral("Mamadou"), QStringLiteral("Fatoumata"),
                                     QStringLiteral("Ibrahima"), QStringLiteral("Mariama"), QStringLiteral("Sékou")};
    QList<app::Eleve> eleves;
    // The attributes follow from i through different divisors, so a short list already mixes the
    // cases. A count of 0 or less gives an empty list.
    for (int i = 0; i < count; ++i) {
        // The class cycles from 7 to 10: i = 3 gives "10ème Année" and i = 4 is back at "7ème
        // Année". The parent's id uses i / 2, so students 0 and 1 both have 90, while the phone
        // number changes with each student.
        QVariantMap inscription{{QStringLiteral("id"), 500 + i},
                                {QStringLiteral("classe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("%1ème Année").arg(7 + i % 4)}}},
                                {QStringLiteral("utilisateur"),
                                 QVariantMap{{QStringLiteral("id"), 90 + i / 2},
                                             {QStringLiteral("prenom"), QStringLiteral("Alpha")},
                                             {QStringLiteral("nom"), noms.at(i % noms.size())},
                                             {QStringLiteral("telephone"), QStringLiteral("62200%1").arg(1000 + i)}}}};
        // Only students 0, 3, 6 and so on have a group. For the others the key is absent, not
        // empty, which lets the screens meet both forms.
        if (i % 3 == 0)
            inscription.insert(QStringLiteral("groupe"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("Club sciences")}});
        // The number is padded to three digits, so i = 0 gives "MAT/2024 001". Students 1, 5, 9
        // and so on are not enrolled, and only the one at i = 2 is a transfer.
        QVariantMap map{{QStringLiteral("id"), 100 + i},
                        {QStringLiteral("nom"), noms.at(i % noms.size())},
                        {QStringLiteral("prenom"), prenoms.at((i / 2) % prenoms.size())},
                        {QStringLiteral("matricule"), QStringLiteral("MAT/2024 %1").arg(i + 1, 3, 10, QLatin1Char('0'))},
                        {QStringLiteral("genre"), i % 2 == 0 ? QStringLiteral("M") : QStringLiteral("F")},
                        {QStringLiteral("isInscrit"), i % 4 != 1},
                        {QStringLiteral("is_transfert"), i == 2},
                        {QStringLiteral("inscriptions"), QVariantList{inscription}}};
        // Marks students 3, 8, 13 and so on as incomplete, so at least four students are needed to
        // get one.
        if (i % 5 == 3)
            map.insert(QStringLiteral("missing_fields"), QStringList{QStringLiteral("adresse")});
        // Built through fromMap() and not field by field, so the keys above must be the ones it
        // reads.
        eleves << app::Eleve::fromMap(map);
    }
    return eleves;
}

} // namespace elevestest
