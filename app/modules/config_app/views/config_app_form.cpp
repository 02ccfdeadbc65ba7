/*
 * Keeps form fields with their checks and message displays, and runs them in the order they were
 * added.
 */
#include "app/modules/config_app/views/config_app_form.h"

namespace app {

ConfigAppForm::ConfigAppForm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("config_app_form"));
}

void ConfigAppForm::add(QWidget *field, std::function<std::optional<QString>()> check,
                        std::function<void(const std::optional<QString> &)> show)
{
    m_entries.append({field, std::move(check), std::move(show)});
}

bool ConfigAppForm::validate()
{
    bool valid = true;
    for (const Entry &entry : m_entries) {
        if (!entry.field)
            continue;
        // A field hidden within its window loses its old message and cannot block the form.
        if (!entry.field->isVisibleTo(entry.field->window())) {
            entry.show(std::nullopt);
            continue;
        }
        const std::optional<QString> message = entry.check();
        entry.show(message);
        // The loop goes on after a failure so that every visible field shows its message.
        if (message)
            valid = false;
    }
    return valid;
}

} // namespace app
