/*
 * Edits the start and end of the working day in two time fields built from one table. Typed text
 * passes through the time filter into the controller's texts, and the form gets a check for each
 * field. There is no sync step, because each ConfigTextField follows its own text.
 */
#include "app/modules/config_app/widgets/config_working_hours_card.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/widgets/config_text_field.h"
#include "app/translations/app_translations.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace app {

ConfigWorkingHoursCard::ConfigWorkingHoursCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent)
    : ConfigCard(QStringLiteral("config_working_hours_card"),
                 AppTranslations::tr(QStringLiteral("config_working_hours")), QStringLiteral("clock"),
                 ConfigScreenPalette::workingHoursOrange(), parent)
{
    struct Hour {
        const char *name;
        const char *label;
        const char *icon;
        TextController *text;
        const char *requiredKey;
        ConfigTextField **field;
    };
    // The last entry of each row is the address of the member that receives the field, so
    // startField and endField are valid once the loop has run.
    const Hour hours[] = {
        {"config_heure_debut", "config_start_time_label", "login", &controller.heureDebut, "config_start_time_required",
         &m_start},
        {"config_heure_fin", "config_end_time_label", "logout", &controller.heureFin, "config_end_time_required",
         &m_end}};
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(16);
    for (const Hour &hour : hours) {
        auto *field = new ConfigTextField(QString::fromLatin1(hour.name), AppTranslations::tr(QString::fromLatin1(hour.label)),
                                          QString::fromLatin1(hour.icon), hour.text, true, this);
        // Only a hint to on-screen keyboards: it blocks no characters. The filter puts in the
        // colon, so digits are enough to type a time.
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        // Takes the place of the field's plain typing path, so the controller receives the
        // formatted text.
        field->setInputFilter(&ConfigAppChecks::formatTimeInput);
        TextController *text = hour.text;
        const QString requiredKey = QString::fromLatin1(hour.requiredKey);
        // The check reads the controller's text, not the edit, and captures copies because the
        // table ends with the constructor.
        form.add(field, [text, requiredKey]() { return ConfigAppChecks::timeError(text->text(), requiredKey); },
                 [field](const std::optional<QString> &key) { field->showError(key); });
        *hour.field = field;
        // Top alignment keeps the two inputs level when only one of them shows an error below it.
        m_row->addWidget(field, 1, Qt::AlignTop);
    }
    body()->addLayout(m_row);
}

void ConfigWorkingHoursCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    ConfigCard::applyWidthClass(widthClass);
    m_row->setDirection(widthClass == ConfigScreenMetrics::WidthClass::Narrow ? QBoxLayout::TopToBottom
                                                                               : QBoxLayout::LeftToRight);
}

} // namespace app
