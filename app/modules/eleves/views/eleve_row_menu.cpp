/*
 * Turns a user's rights and a student's state into ordered menu entries. Table rows and cards
 * share the last three possible entries through one helper, while a card first adds the profile
 * and edit entries, which a table row offers as buttons instead.
 */
#include "app/modules/eleves/views/eleve_row_menu.h"

#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_list_rules.h"

namespace app {

namespace {

// The entries both menus share, in their order.
void appendSharedEleveEntries(QList<EleveRowMenu::Entry> &entries, const Eleve &eleve, const EleveListRights &rights)
{
    // Each entry has its own test, so the list may stay empty; the order of these tests is the
    // order on screen.
    if (rights.canModifier && rights.matriculeAvailable)
        entries << EleveRowMenu::Entry{QStringLiteral("matricule"), QStringLiteral("tag"),
                                       QStringLiteral("eleve_matricule_edit_action")};
    if (!EleveListRules::isEnrolled(eleve) && rights.canReinscrire)
        entries << EleveRowMenu::Entry{QStringLiteral("reinscription"), QStringLiteral("school"),
                                       QStringLiteral("eleve_view_reinscrire")};
    if (eleve.canGenerateCarte() && rights.canAfficher && rights.cardsAvailable)
        entries << EleveRowMenu::Entry{QStringLiteral("carte"), QStringLiteral("user"),
                                       eleve.isGarderieOrMaternelleCarte() ? QStringLiteral("eleve_view_carte_retrait")
                                                                           : QStringLiteral("eleve_view_carte_scolaire")};
}

} // namespace

QList<EleveRowMenu::Entry> EleveRowMenu::tableEntries(const Eleve &eleve, const EleveListRights &rights)
{
    QList<Entry> entries;
    // A user who holds only the re-enrolment right gets nothing here, whereas a card still offers
    // that entry.
    if (!tableHasMenu(rights))
        return entries;
    appendSharedEleveEntries(entries, eleve, rights);
    return entries;
}

QList<EleveRowMenu::Entry> EleveRowMenu::cardEntries(const Eleve &eleve, const EleveListRights &rights)
{
    QList<Entry> entries;
    if (rights.canAfficher)
        entries << Entry{QStringLiteral("details"), QStringLiteral("user"), QStringLiteral("eleve_view_voir_profil")};
    // The value stays "completer" in both cases; only the label changes with the state of the
    // file.
    if (rights.canModifier)
        entries << Entry{QStringLiteral("completer"), QStringLiteral("notes"),
                         eleve.hasIncompleteDossier() ? QStringLiteral("eleve_view_completer_dossier")
                                                      : QStringLiteral("eleve_detail_modifier")};
    appendSharedEleveEntries(entries, eleve, rights);
    return entries;
}

bool EleveRowMenu::cardHasMenu(const Eleve &eleve, const EleveListRights &rights)
{
    // True exactly when cardEntries returns something. The number and card entries need no test of
    // their own, as they require the edit or the view right already checked here.
    return rights.canAfficher || rights.canModifier || (!EleveListRules::isEnrolled(eleve) && rights.canReinscrire);
}

} // namespace app
