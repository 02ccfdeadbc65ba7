/*
 * Edits three discounts, each as a tick box with a percentage, plus a child count for the family
 * one. Ticks go to the controller through setRemiseActive, while the texts travel through the
 * binding inside ConfigTextField. On formChanged, sync copies the active flags and the right to
 * save back into the widgets. The two widget lists run in parallel, so one index means the same
 * discount in both.
 */
#include "app/modules/config_app/widgets/config_remises_card.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/widgets/config_text_field.h"
#include "app/translations/app_translations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app {

ConfigRemisesCard::ConfigRemisesCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent)
    : ConfigCard(QStringLiteral("config_remises_card"), AppTranslations::tr(QStringLiteral("config_remise_title")),
                 QStringLiteral("tag"), appColors().primary(), parent)
    , m_controller(controller)
{
    auto *subtitle = new QLabel(AppTranslations::tr(QStringLiteral("config_remise_subtitle")), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    body()->addWidget(subtitle);

    struct Kind {
        ConfigAppController::Remise kind;
        const char *name;
        const char *label;
        TextController *percent;
    };
    // The order of this table fixes the indexes of m_ticks and m_percents. sync lists the kinds
    // again in the same order and loops to 3, so a new kind has to be added in both places and the
    // bound raised.
    const Kind kinds[] = {
        {ConfigAppController::Remise::Annuelle, "annuelle", "config_remise_annuelle", &controller.remiseAnnuelle},
        {ConfigAppController::Remise::Famille, "famille", "config_remise_famille", &controller.remiseFamille},
        {ConfigAppController::Remise::Simple, "simple", "config_remise_simple", &controller.remiseSimple}};
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Limits the characters, not the value: "12,5" passes, and so does "1..2". Texts set by code
    // rather than typed do not go through a validator.
    const QRegularExpression percentChars(QStringLiteral("[0-9.,]*"));
    for (const Kind &k : kinds) {
        auto *column = new QVBoxLayout;
        auto *tick = new QCheckBox(AppTranslations::tr(QString::fromLatin1(k.label)), this);
        // With Ignored, the caption's length sets no minimum width, so the three equal columns can
        // shrink on a narrow screen.
        tick->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tick->setObjectName(QStringLiteral("config_remise_%1_active").arg(QLatin1String(k.name)));
        // A copy for the lambda below, which outlives both the loop variable and the table.
        const ConfigAppController::Remise kind = k.kind;
        connect(tick, &QCheckBox::toggled, this, [this, kind](bool on) { m_controller.setRemiseActive(kind, on); });
        column->addWidget(tick);
        auto *percent = new ConfigTextField(QStringLiteral("config_remise_%1").arg(QLatin1String(k.name)),
                                            AppTranslations::tr(QStringLiteral("config_remise_pct_label")),
                                            QString(), k.percent, false, this);
        percent->edit()->setValidator(new QRegularExpressionValidator(percentChars, percent->edit()));
        column->addWidget(percent);
        // Takes up the spare height, so ticks and fields stay at the top even when a neighbouring
        // column is taller.
        column->addStretch(1);
        row->addLayout(column, 1);
        m_ticks << tick;
        m_percents << percent;
    }
    body()->addLayout(row);

    m_family = new QWidget(this);
    m_family->setObjectName(QStringLiteral("config_remise_famille_block"));
    auto *familyColumn = new QVBoxLayout(m_family);
    familyColumn->setContentsMargins(0, 0, 0, 0);
    auto *children = new ConfigTextField(QStringLiteral("config_remise_famille_nb_enfants"),
                                         AppTranslations::tr(QStringLiteral("config_remise_famille_nb_enfants")),
                                         QStringLiteral("users"), &controller.remiseFamilleNbEnfants, true, m_family);
    children->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), children->edit()));
    // Gives the form a check and a way to show its result. The check reads the controller's text
    // at the time it is called, not the text at construction; both callbacks need the controller
    // and the field to be still alive.
    form.add(children, [&controller]() { return ConfigAppChecks::nbEnfantsError(controller.remiseFamilleNbEnfants.text()); },
             [children](const std::optional<QString> &key) { children->showError(key); });
    familyColumn->addWidget(children);
    auto *hint = new QLabel(AppTranslations::tr(QStringLiteral("config_remise_famille_nb_enfants_hint")), m_family);
    hint->setWordWrap(true);
    hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    familyColumn->addWidget(hint);
    body()->addWidget(m_family);

    connect(&controller, &ConfigAppController::formChanged, this, &ConfigRemisesCard::sync);
    // Sets the first state; it needs the lists filled and m_family created.
    sync();
}

void ConfigRemisesCard::sync()
{
    const ConfigAppController::Remise kinds[] = {ConfigAppController::Remise::Annuelle,
                                                 ConfigAppController::Remise::Famille,
                                                 ConfigAppController::Remise::Simple};
    for (int i = 0; i < 3; ++i) {
        const bool on = m_controller.remiseActive(kinds[i]);
        if (m_ticks[i]->isChecked() != on) {
            // toggled also fires on setChecked, so without the blocker a refresh would call
            // setRemiseActive from inside formChanged. For example, when the controller reports
            // the family discount off while its box is ticked, the box is cleared and the
            // controller hears nothing.
            const QSignalBlocker quiet(m_ticks[i]);
            m_ticks[i]->setChecked(on);
        }
        // A percentage can be edited only when its discount is on and saving is allowed; the tick
        // depends on saving alone, so that a discount that is off can be turned on.
        m_percents[i]->setEnabled(on && m_controller.canSave());
        m_ticks[i]->setEnabled(m_controller.canSave());
    }
    m_family->setVisible(m_controller.remiseActive(ConfigAppController::Remise::Famille));
}

} // namespace app
