/*
 * Shows four colours as buttons, each with its label, its code and a strip of the colour, and
 * opens the picker on a click. A pick goes from the dialog to the controller, and sync() redraws
 * the buttons when the controller emits formChanged. A field's index ties the parts together: it
 * is the position in the key table, the label table and m_fields, and it decides the grid cell.
 */
#include "app/modules/config_app/widgets/config_colors_card.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/core/constants/dynamic_app_colors.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/widgets/config_color_picker_dialog.h"
#include "app/translations/app_translations.h"

#include "app/core/constants/theme_tokens.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

namespace app {

namespace {

// The two tables are read with the same index, so a new colour needs an entry at the same place in
// both.
const char *const kConfigColorKeys[] = {"navbar", "navbar_text", "sidebar", "sidebar_text"};
const char *const kConfigColorLabels[] = {"config_color_navbar", "config_color_navbar_text", "config_color_sidebar",
                                          "config_color_sidebar_text"};

} // namespace

ConfigColorsCard::ConfigColorsCard(ConfigAppController &controller, QWidget *parent)
    : ConfigCard(QStringLiteral("config_colors_card"), AppTranslations::tr(QStringLiteral("config_colors")),
                 QStringLiteral("grid"), appColors().primary(), parent)
    , m_controller(controller)
{
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    for (const char *key : kConfigColorKeys) {
        const QString which = QString::fromLatin1(key);
        auto *field = new QPushButton(this);
        field->setObjectName(QStringLiteral("config_color_") + which);
        field->setMinimumHeight(56);
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        connect(field, &QPushButton::clicked, this, [this, which]() { openPicker(which); });
        m_fields << field;
    }
    body()->addLayout(m_grid);
    place();
    connect(&controller, &ConfigAppController::formChanged, this, &ConfigColorsCard::sync);
    sync();
}

// Wants '#' plus six characters that parse as a base 16 number. "#1E88E5" passes; "#FFF" fails on
// its length and "#12345G" on the G.
bool ConfigColorsCard::isTypedColor(const QString &text)
{
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return false;
    bool ok = false;
    text.mid(1).toUInt(&ok, 16);
    return ok;
}

void ConfigColorsCard::openPicker(const QString &which)
{
    // open() returns at once, so the callback runs later and holds the controller weakly: if it is
    // gone by then, the pick is dropped.
    QPointer<ConfigAppController> controller(&m_controller);
    auto *dialog = new ConfigColorPickerDialog(
        m_controller.colorText(which),
        [controller, which](const QString &text) {
            if (controller)
                controller->setColorText(which, text);
        },
        widthClass() == ConfigScreenMetrics::WidthClass::Narrow, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ConfigColorsCard::sync()
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString which = QString::fromLatin1(kConfigColorKeys[i]);
        const QString text = m_controller.colorText(which);
        const QColor color = ConfigScreenPalette::displayColor(text);
        QPushButton *field = m_fields[i];
        field->setText(AppTranslations::tr(QString::fromLatin1(kConfigColorLabels[i])) + QStringLiteral("\n") + text);
        field->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:8px 12px;border-radius:10px;"
                                            "border:1px solid %1;border-right:40px solid %2;}")
                                 .arg(ThemeTokens::current().borderStrong.name(), color.name()));
        field->setEnabled(m_controller.canSave());
    }
}

void ConfigColorsCard::place()
{
    const bool narrow = widthClass() == ConfigScreenMetrics::WidthClass::Narrow;
    // Each field is taken out of the grid before it is put back, so it doesn't end up in two
    // cells. Field 2 goes to row 2, column 0 when narrow, and otherwise to row 1, column 0.
    for (int i = 0; i < m_fields.size(); ++i) {
        m_grid->removeWidget(m_fields[i]);
        if (narrow)
            m_grid->addWidget(m_fields[i], i, 0);
        else
            m_grid->addWidget(m_fields[i], i / 2, i % 2);
    }
}

void ConfigColorsCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    // Compared before the base call, which overwrites the stored class; place() then has to run
    // after it, as it reads the new one.
    const bool changed = widthClass != this->widthClass();
    ConfigCard::applyWidthClass(widthClass);
    if (changed)
        place();
}

} // namespace app
