/*
 * Lets the user pick the rule the averages follow, and mirrors the controller's choice. A click
 * sends the rule's name to the controller. On each formChanged signal, sync reads the rule back
 * and sets both radios and the row tints from it. The card keeps no copy of the rule, so the
 * controller's value is what counts.
 */
#include "app/modules/config_app/widgets/config_regle_moyenne_card.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/translations/app_translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

ConfigRegleMoyenneCard::ConfigRegleMoyenneCard(ConfigAppController &controller, QWidget *parent)
    : ConfigCard(QStringLiteral("config_regle_moyenne_card"),
                 AppTranslations::tr(QStringLiteral("config_regle_moyenne_title")), QStringLiteral("hash"),
                 appColors().primary(), parent)
    , m_controller(controller)
{
    auto *subtitle = new QLabel(AppTranslations::tr(QStringLiteral("config_regle_moyenne_subtitle")), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    body()->addWidget(subtitle);
    // Builds one row and hands its radio back through `radio`. Each radio has its own QFrame as
    // parent, so Qt's automatic exclusion, which works among siblings, does not link the two: sync
    // has to set both.
    auto option = [this](const QString &value, const QString &titleKey, const QString &hintKey,
                         QRadioButton **radio) {
        auto *rowBox = new QFrame(this);
        rowBox->setObjectName(QStringLiteral("config_regle_") + value);
        auto *row = new QHBoxLayout(rowBox);
        *radio = new QRadioButton(rowBox);
        (*radio)->setObjectName(QStringLiteral("config_regle_radio_") + value);
        row->addWidget(*radio, 0, Qt::AlignTop);
        // Titles and explanations wrap: a phone's width holds them.
        auto *column = new QVBoxLayout;
        auto *title = new QLabel(AppTranslations::tr(titleKey), rowBox);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-weight:600;"));
        column->addWidget(title);
        auto *hint = new QLabel(AppTranslations::tr(hintKey), rowBox);
        hint->setWordWrap(true);
        hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
        column->addWidget(hint);
        row->addLayout(column, 1);
        body()->addWidget(rowBox);
        // clicked is not emitted by setChecked, so sync can change the radios without calling the
        // controller again. The rule's name is captured by copy because the argument does not
        // outlive the call.
        connect(*radio, &QRadioButton::clicked, this, [this, value]() { m_controller.setRegleCalculMoyenne(value); });
    };
    option(QStringLiteral("total_classe"), QStringLiteral("config_regle_moyenne_total_classe"),
           QStringLiteral("config_regle_moyenne_total_classe_hint"), &m_total);
    option(QStringLiteral("matieres_composees"), QStringLiteral("config_regle_moyenne_matieres_composees"),
           QStringLiteral("config_regle_moyenne_matieres_composees_hint"), &m_composees);
    connect(&controller, &ConfigAppController::formChanged, this, &ConfigRegleMoyenneCard::sync);
    // Has to come after both option calls, since sync dereferences both radios.
    sync();
}

void ConfigRegleMoyenneCard::sync()
{
    // Any value other than matieres_composees counts as total_classe, so exactly one radio is
    // ticked after a sync.
    const bool composees = m_controller.regleCalculMoyenne() == QLatin1String("matieres_composees");
    m_total->setChecked(!composees);
    m_composees->setChecked(composees);
    const QString tinted = StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};border-radius:{radius.md}px;"));
    // The parent is the row's QFrame, so the tint lies behind the radio and its texts; an empty
    // style sheet removes it from the other row.
    m_total->parentWidget()->setStyleSheet(composees ? QString() : tinted);
    m_composees->parentWidget()->setStyleSheet(composees ? tinted : QString());
}

} // namespace app
