/*
 * Validates and holds the two texts of a class form, blank for a new class or taken from an
 * existing one. The class kept in m_editing is what tells editing from creating, so both start
 * methods set it before they load the values and signal the mode.
 */
#include "app/modules/classes/controllers/classe_form.h"

namespace app {

ClasseForm::ClasseForm(QObject *parent)
    : FormController(parent)
{
    // The name's own message rather than the generic one.
    const FieldValidator nameRequired = [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("classe_api_name_required"));
        return std::nullopt;
    };
    addField(kNom, {nameRequired, Validators::maxLength(120)});
    addField(kCycle);
}

void ClasseForm::startCreate()
{
    m_editing.reset();
    clearErrors();
    load({{kNom, QString()}, {kCycle, QString()}});
    Q_EMIT modeChanged();
}

void ClasseForm::startEdit(const Classe &classe)
{
    m_editing = classe;
    clearErrors();
    load({{kNom, classe.nom}, {kCycle, classe.cycle.value_or(QString())}});
    Q_EMIT modeChanged();
}

std::optional<QString> ClasseForm::cycle() const
{
    // A cycle of spaces alone counts as none, while " Lycée " gives "Lycée".
    const QString text = value(kCycle).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace app
