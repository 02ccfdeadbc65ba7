#pragma once

#include <QList>
#include <QString>

namespace app {

struct Eleve;

// What a user may do with the students list's rows and cards.
struct EleveListRights
{
    bool canAfficher = false;
    bool canModifier = false;
    bool canReinscrire = false;
    // The enrolment side is there: identity cards and the A4 sheet.
    bool cardsAvailable = true;
    // The registration-number editing is there.
    bool matriculeAvailable = true;
};

// The more-actions menus of a table row and of a card, built from the
// rights and the student each time a menu opens.
class EleveRowMenu
{
public:
    struct Entry
    {
        // "details", "completer", "matricule", "reinscription", "carte".
        QString value;
        QString icon;
        QString labelKey;
    };

    static QList<Entry> tableEntries(const Eleve &eleve, const EleveListRights &rights);
    static QList<Entry> cardEntries(const Eleve &eleve, const EleveListRights &rights);
    // The table shows its menu button with the view or the edit right.
    static bool tableHasMenu(const EleveListRights &rights) { return rights.canAfficher || rights.canModifier; }
    // A card shows it with either of those, or for a student not enrolled
    // that the user may re-enrol.
    static bool cardHasMenu(const Eleve &eleve, const EleveListRights &rights);
};

} // namespace app
