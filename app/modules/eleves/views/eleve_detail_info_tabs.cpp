/*
 * Turns a student map and a parent map into scrolling pages of labelled rows. Each page collects
 * its rows in display order, skips the optional fields without a value, and gives the list to a
 * section card. The content is built without a parent and passed to scrolling(), which wraps it in
 * a scroll area; the academic tab uses the same helper. The pages are filled once and do not
 * follow later changes to the maps.
 */
#include "app/modules/eleves/views/eleve_detail_info_tabs.h"

#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/modules/eleves/views/eleve_detail_section_card.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/staggered_animation_container.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

QString eleveInfoText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Does nothing when nonEmptyText finds no value, so callers can list the fields in order without
// testing each one.
void addEleveInfoRow(QList<EleveDetailSectionCard::Row> &rows, const QVariantMap &map, const QString &key,
                     const char *labelKey, const QString &icon)
{
    if (const auto value = EleveDetailRules::nonEmptyText(map, key))
        rows.append({icon, eleveInfoText(labelKey), *value});
}

QWidget *eleveInfoEntrance(QWidget *child, int index, QWidget *parent)
{
    StaggeredAnimationContainer::Options options;
    options.index = index;
    return new StaggeredAnimationContainer(child, options, parent);
}

} // namespace

// The area takes ownership of the content through setWidget. Qt needs the content's layout to be
// in place before that call, so callers install it first. The resizable setting makes the content
// follow the width of the view, which matters because the horizontal scroll bar is off.
QWidget *EleveDetailInfoTabs::scrolling(QWidget *content, const QString &objectName, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(objectName);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

// Puts two cards in one column, with entrance indexes 0 and 1, so the contact card follows the
// personal one.
QWidget *EleveDetailInfoTabs::personalTab(const QVariantMap &eleve, const QColor &accent, QWidget *parent)
{
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    QList<EleveDetailSectionCard::Row> personal;
    // The name row is added without a test, so the personal card has at least one row whatever the
    // map holds.
    personal.append({QStringLiteral("user"), eleveInfoText("eleve_detail_full_name"),
                     EleveDetailRules::personalFullName(eleve)});
    addEleveInfoRow(personal, eleve, QStringLiteral("matricule"), "eleve_detail_matricule_label", QStringLiteral("hash"));
    addEleveInfoRow(personal, eleve, QStringLiteral("genre"), "eleve_detail_gender", QStringLiteral("users"));
    // The birth date shows whenever it is there, empty or not.
    if (EleveDetailRules::present(eleve, QStringLiteral("date_naissance")))
        personal.append({QStringLiteral("calendar"), eleveInfoText("eleve_detail_birthdate"),
                         EleveDetailRules::formatDate(eleve.value(QStringLiteral("date_naissance")).toString())});
    addEleveInfoRow(personal, eleve, QStringLiteral("lieu_naissance"), "eleve_detail_birthplace",
                    QStringLiteral("map-pin"));
    column->addWidget(eleveInfoEntrance(
        EleveDetailSectionCard::withRows(eleveInfoText("eleve_detail_section_personal"), QStringLiteral("user"), accent,
                                         personal, QStringLiteral("eleve_detail_personal_card")),
        0, content));

    // Every contact field is optional. The card is still created when the list stays empty.
    QList<EleveDetailSectionCard::Row> contact;
    addEleveInfoRow(contact, eleve, QStringLiteral("telephone"), "eleve_detail_phone", QStringLiteral("phone"));
    addEleveInfoRow(contact, eleve, QStringLiteral("telephone2"), "eleve_detail_phone_contact", QStringLiteral("smartphone"));
    addEleveInfoRow(contact, eleve, QStringLiteral("email"), "eleve_detail_email", QStringLiteral("mail"));
    addEleveInfoRow(contact, eleve, QStringLiteral("adresse"), "eleve_detail_address", QStringLiteral("map-pin"));
    column->addWidget(eleveInfoEntrance(
        EleveDetailSectionCard::withRows(eleveInfoText("eleve_detail_section_contact"), QStringLiteral("phone"), accent,
                                         contact, QStringLiteral("eleve_detail_contact_card")),
        1, content));
    // Takes up the spare height so the cards keep to the top on a tall window.
    column->addStretch(1);
    return scrolling(content, QStringLiteral("eleve_detail_personal_tab"), parent);
}

// Both branches give the result the same object name, so a lookup by name finds the tab either
// way. The placeholder, though, is a plain widget and not a scroll area, so callers should rely
// only on QWidget.
QWidget *EleveDetailInfoTabs::parentTab(const QVariantMap &utilisateur, const QColor &accent, QWidget *parent)
{
    // Only a completely empty map leads here. A map with entries but none of the fields below
    // gives a card without rows.
    if (utilisateur.isEmpty()) {
        auto *placeholder = new QWidget(parent);
        placeholder->setObjectName(QStringLiteral("eleve_detail_parent_tab"));
        auto *column = new QVBoxLayout(placeholder);
        // This stretch and the equal one after the text centre the icon and message vertically.
        column->addStretch(1);
        auto *icon = AppIcons::label(QStringLiteral("users"), QStringLiteral("textMuted"), 48, placeholder);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *text = new QLabel(eleveInfoText("eleve_detail_no_parent_info"), placeholder);
        text->setObjectName(QStringLiteral("eleve_detail_no_parent"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addStretch(1);
        return placeholder;
    }
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    QList<EleveDetailSectionCard::Row> rows;
    // One of the two names is enough: a map with only nom still gets the row. The personal tab
    // adds its name row without such a test.
    if (EleveDetailRules::present(utilisateur, QStringLiteral("prenom"))
        || EleveDetailRules::present(utilisateur, QStringLiteral("nom")))
        rows.append({QStringLiteral("user"), eleveInfoText("eleve_detail_full_name"),
                     EleveDetailRules::fullName(utilisateur)});
    addEleveInfoRow(rows, utilisateur, QStringLiteral("telephone"), "eleve_detail_phone", QStringLiteral("phone"));
    addEleveInfoRow(rows, utilisateur, QStringLiteral("email"), "eleve_detail_email", QStringLiteral("mail"));
    addEleveInfoRow(rows, utilisateur, QStringLiteral("adresse"), "eleve_detail_address", QStringLiteral("map-pin"));
    // Added directly, without the entrance wrapper used in the personal tab, as there is no second
    // card to stagger against.
    column->addWidget(EleveDetailSectionCard::withRows(eleveInfoText("eleve_detail_parent_info"), QStringLiteral("users"),
                                                       accent, rows, QStringLiteral("eleve_detail_parent_card")));
    column->addStretch(1);
    return scrolling(content, QStringLiteral("eleve_detail_parent_tab"), parent);
}

} // namespace app
