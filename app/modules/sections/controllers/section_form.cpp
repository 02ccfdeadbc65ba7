/*
 * Keeps the section form's values, its rules and the name choice, and derives the session codes
 * from them. startCreate(), startEdit() and selectCode() fill the fields and bring m_generated up
 * to date. The codes are built from m_selectedCode, or from the code field while no choice is
 * made, and from the number of sessions. Changes to those two fields come back through
 * valueChanged to the same computation.
 */
#include "app/modules/sections/controllers/section_form.h"

#include "app/utils/section_session_codes.h"

namespace app {

namespace {

// The returned validator holds its own copy of the key. A value of blanks alone counts as empty.
FieldValidator sectionFieldRequired(const char *key)
{
    const QString messageKey = QString::fromLatin1(key);
    return [messageKey](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(messageKey);
        return std::nullopt;
    };
}

// "abc", "2.5" and an empty text do not parse and get the same message as 0 or -1; " 3 " passes.
FieldValidator sectionSessionsAtLeastOne()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        bool ok = false;
        const qint64 count = value.trimmed().toLongLong(&ok);
        if (!ok || count < 1)
            return ValidationMessage::fromKey(QStringLiteral("section_api_sessions_required"));
        return std::nullopt;
    };
}

} // namespace

SectionForm::SectionForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {sectionFieldRequired("section_api_name_required")});
    // The code has no message of its own: selectCode() fills it from the name choice.
    addField(kCode, {sectionFieldRequired("section_api_name_required")});
    addField(kSessions, {sectionSessionsAtLeastOne()});
    addField(kCycle, {sectionFieldRequired("section_api_cycle_required")});
    addField(kClasse);
    // Only these two fields feed the generated codes; the name, cycle and class leave them as they
    // are.
    connect(this, &FormController::valueChanged, this, [this](const QString &name) {
        if (name == kSessions || name == kCode)
            refreshGeneratedSessionCodes();
    });
}

void SectionForm::startCreate()
{
    m_editing.reset();
    // Emptied before the codes are computed, since a choice left from an earlier section would
    // take precedence over the empty code field.
    m_selectedCode.clear();
    clearErrors();
    load({{kNom, QString()}, {kCode, QString()}, {kSessions, QString()}, {kCycle, QString()}, {kClasse, QString()}});
    refreshGeneratedSessionCodes();
    Q_EMIT selectionChanged();
}

void SectionForm::startEdit(const Section &section)
{
    m_editing = section;
    clearErrors();
    const std::optional<QString> preset = resolveSectionCode(section.code.value_or(QString()), section.nom);
    FormValues values{{kCycle, section.cycle.value_or(QString())},
                      {kClasse, classeIdText(section.classeId)},
                      {kSessions, section.nombreSessions ? QString::number(*section.nombreSessions) : QString()}};
    if (preset) {
        m_selectedCode = *preset;
        const auto found = SectionSessionCodes::presetFor(*preset);
        values.insert(kNom, found ? found->nom : section.nom);
        values.insert(kCode, *preset);
        // The preset's number only fills a gap: a section stored with 4 sessions keeps 4 whatever
        // the preset suggests.
        if (!section.nombreSessions && found)
            values.insert(kSessions, QString::number(found->sessions));
    } else {
        const QString code = section.code.value_or(QString()).trimmed();
        values.insert(kNom, section.nom);
        values.insert(kCode, code);
        // A section without a code is selected by its name, while the code field stays empty until
        // selectCode() is run on that choice.
        m_selectedCode = code.isEmpty() ? section.nom : code;
    }
    load(values);
    // The section's own codes as stored, else the ones its values give.
    if (!section.codesSessions().isEmpty()) {
        // Assigned after load(), so that codes recomputed from the loaded values cannot replace
        // the stored ones.
        m_generated = section.codesSessions();
        Q_EMIT generatedChanged();
    } else {
        refreshGeneratedSessionCodes();
    }
    Q_EMIT selectionChanged();
}

// Normalises the stored id: " 07 " becomes "7", and a missing or non-numeric id becomes empty,
// which means no class.
QString SectionForm::classeIdText(const std::optional<QString> &id)
{
    bool ok = false;
    const qint64 value = id.value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : QString();
}

void SectionForm::selectCode(const QString &code, bool suggestSessions)
{
    m_selectedCode = code.trimmed();
    if (m_selectedCode.isEmpty()) {
        load({{kNom, QString()}, {kCode, QString()}});
        m_generated.clear();
        Q_EMIT generatedChanged();
        Q_EMIT selectionChanged();
        return;
    }
    std::optional<SectionSessionCodes::Preset> preset;
    // The match is exact, case included, unlike in resolveSectionCode(), whose result is already a
    // preset's own code.
    for (const SectionSessionCodes::Preset &p : SectionSessionCodes::presets())
        if (p.code == m_selectedCode)
            preset = p;
    if (preset) {
        FormValues values{{kNom, preset->nom}, {kCode, preset->code}};
        // submitForm() passes false, so that applying the choice again does not overwrite the
        // number typed.
        if (suggestSessions)
            values.insert(kSessions, QString::number(preset->sessions));
        load(values);
    } else {
        load({{kCode, m_selectedCode}});
    }
    refreshGeneratedSessionCodes();
    Q_EMIT selectionChanged();
}

QList<QVariantMap> SectionForm::nameOptions() const
{
    QList<QVariantMap> options;
    bool isPreset = false;
    for (const SectionSessionCodes::Preset &p : SectionSessionCodes::presets()) {
        options << QVariantMap{{QStringLiteral("nom"), p.nom}, {QStringLiteral("code"), p.code},
                               {QStringLiteral("sessions"), p.sessions}};
        isPreset = isPreset || p.code == m_selectedCode;
    }
    if (m_selectedCode.isEmpty() || isPreset)
        return options;
    const QString nom = value(kNom).trimmed();
    // This extra entry has no "sessions" key, unlike the presets, and shows the code when the name
    // field is blank.
    options.prepend(QVariantMap{{QStringLiteral("nom"), nom.isEmpty() ? m_selectedCode : nom},
                                {QStringLiteral("code"), m_selectedCode}});
    return options;
}

// All presets are tried by code before any is tried by name, so the code wins when the two point
// to different presets. Only the input is lowered for the code, so a preset's code must be in
// lower case to be found; names are lowered on both sides.
std::optional<QString> SectionForm::resolveSectionCode(const QString &code, const QString &nom)
{
    const QString c = code.trimmed().toLower();
    const QString n = nom.trimmed().toLower();
    for (const SectionSessionCodes::Preset &p : SectionSessionCodes::presets())
        if (!c.isEmpty() && p.code == c)
            return p.code;
    for (const SectionSessionCodes::Preset &p : SectionSessionCodes::presets())
        if (!n.isEmpty() && p.nom.toLower() == n)
            return p.code;
    return std::nullopt;
}

void SectionForm::refreshGeneratedSessionCodes()
{
    const QString code = m_selectedCode.isEmpty() ? value(kCode) : m_selectedCode;
    const QStringList generated = SectionSessionCodes::generate(code, sessionCount());
    // An unchanged list sends no signal, so a call that alters nothing does not disturb the
    // listeners.
    if (generated == m_generated)
        return;
    m_generated = generated;
    Q_EMIT generatedChanged();
}

// Only parsing is tested here: 0 and negative numbers are returned, and the validator is what
// rejects them.
std::optional<qint64> SectionForm::sessionCount() const
{
    bool ok = false;
    const qint64 count = value(kSessions).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

std::optional<qint64> SectionForm::classeId() const
{
    bool ok = false;
    const qint64 id = value(kClasse).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

void SectionForm::setClasseId(std::optional<qint64> id)
{
    // No id is written as an empty text, which classeId() reads back as none.
    setValue(kClasse, id ? QString::number(*id) : QString());
}

void SectionForm::setCycle(const QString &cycle)
{
    // Setting the same cycle again must not lose the class already chosen.
    if (cycle == value(kCycle))
        return;
    setValue(kCycle, cycle);
    setValue(kClasse, QString());
}

} // namespace app
