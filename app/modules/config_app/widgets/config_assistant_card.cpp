/*
 * Builds the assistant card: an on/off tile, and below it a section with one chip per provider and
 * a field for the model. The choices live in the controller; clicks and typing are written to it,
 * and sync() copies its state back to the widgets, on formChanged and after a provider click. That
 * round trip can't loop, because the handlers listen to clicked and textEdited, which Qt doesn't
 * emit when code sets the state.
 */
#include "app/modules/config_app/widgets/config_assistant_card.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

struct ConfigProvider {
    const char *key;
    const char *label;
    const char *icon;
    const char *model;
    const char *subtitleKey;
};

// The key is what the controller is given, what the chip's object name ends with and what picks
// its colour, so a changed key affects all three. The row order is the chips' order on screen, and
// the strings must stay Latin-1 because they are read with fromLatin1().
const ConfigProvider kConfigProviders[] = {
    {"groq", "Groq", "trending-up", "llama-3.3-70b-versatile", "config_ai_provider_groq_subtitle"},
    {"gemini", "Gemini", "sparkles", "gemini-2.5-flash", "config_ai_provider_gemini_subtitle"},
    {"openai", "OpenAI", "star", "gpt-4o-mini", "config_ai_provider_openai_subtitle"},
    {"anthropic", "Anthropic", "brain", "claude-3-5-haiku-20241022", "config_ai_provider_anthropic_subtitle"}};

// The theme placeholders in braces are filled first, then %1 and %2. %1 is the colour at 8%
// opacity, written as #AARRGGBB so the alpha survives: 0.08 becomes the leading 14 in hex. %2 is
// the full colour, used for both the border and the text of a checked tile.
QString configAssistantTileStyle(const QColor &color)
{
    QColor tint = color;
    tint.setAlphaF(0.08);
    return StyleSheetBuilder::themed(
               QStringLiteral("QPushButton{text-align:left;padding:10px 12px;background:{surfaceMuted};"
                              "border:1px solid {border};border-radius:{radius.md}px;color:{textSecondary};}"
                              "QPushButton:checked{background:%1;border:2px solid %2;color:%2;font-weight:700;}"))
        .arg(tint.name(QColor::HexArgb), color.name());
}

} // namespace

// In this card it only supplies the hint of the model field, so an empty field shows a default
// without storing it. The match is case-sensitive: "groq" gives the llama model, while "Groq"
// matches no row and gets the fallback.
QString ConfigAssistantCard::defaultModel(const QString &provider)
{
    for (const ConfigProvider &p : kConfigProviders)
        if (provider == QLatin1String(p.key))
            return QString::fromLatin1(p.model);
    return QStringLiteral("gpt-4o-mini");
}

ConfigAssistantCard::ConfigAssistantCard(ConfigAppController &controller, QWidget *parent)
    : ConfigCard(QStringLiteral("config_assistant_card"), AppTranslations::tr(QStringLiteral("config_ai_title")),
                 QStringLiteral("sparkles"), ConfigScreenPalette::assistantViolet(), parent)
    , m_controller(controller)
{
    auto *description = new QLabel(AppTranslations::tr(QStringLiteral("config_ai_description")), this);
    description->setWordWrap(true);
    description->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};")));
    body()->addWidget(description);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("config_ai_toggle"));
    m_toggle->setCheckable(true);
    // The width hint is ignored so that a long caption can't force the card wider than the page;
    // the layout decides the width.
    m_toggle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_toggle->setMinimumHeight(64);
    m_toggle->setStyleSheet(configAssistantTileStyle(ConfigScreenPalette::assistantViolet()));
    connect(m_toggle, &QPushButton::clicked, this, [this](bool on) { m_controller.setAiEnabled(on); });
    body()->addWidget(m_toggle);

    m_section = new QWidget(this);
    m_section->setObjectName(QStringLiteral("config_ai_providers"));
    auto *column = new QVBoxLayout(m_section);
    column->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(AppTranslations::tr(QStringLiteral("config_ai_provider_label")), m_section);
    label->setStyleSheet(QStringLiteral("font-weight:700;color:%1;").arg(ConfigScreenPalette::assistantViolet().name()));
    column->addWidget(label);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const ConfigProvider &p : kConfigProviders) {
        const QString key = QString::fromLatin1(p.key);
        auto *chip = new QPushButton(m_section);
        chip->setObjectName(QStringLiteral("config_ai_provider_") + key);
        chip->setCheckable(true);
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        chip->setMinimumHeight(56);
        QString text = QString::fromLatin1(p.label);
        if (key == QLatin1String("groq") || key == QLatin1String("gemini"))
            text += QStringLiteral("  FREE");
        chip->setText(text + QStringLiteral("\n")
                      + AppTranslations::tr(QString::fromLatin1(p.subtitleKey)));
        chip->setIcon(AppIcons::icon(QString::fromLatin1(p.icon), ConfigScreenPalette::providerColor(key), 20));
        chip->setStyleSheet(configAssistantTileStyle(ConfigScreenPalette::providerColor(key)));
        // Clicking a checkable button flips it before this runs, so a click on the chosen chip
        // would leave it unchecked. sync() sets the chips from the controller again, which also
        // unchecks the one chosen before.
        connect(chip, &QPushButton::clicked, this, [this, key]() {
            m_controller.setAiProvider(key);
            sync();
        });
        // Groq and Gemini first, then OpenAI and Anthropic.
        grid->addWidget(chip, index / 2, index % 2);
        m_chips << chip;
        ++index;
    }
    column->addLayout(grid);
    auto *modelLabel = new QLabel(AppTranslations::tr(QStringLiteral("config_ai_model_label")), m_section);
    modelLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
    column->addWidget(modelLabel);
    m_model = new QLineEdit(m_section);
    m_model->setObjectName(QStringLiteral("config_ai_model"));
    m_model->setText(controller.aiModel());
    connect(m_model, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller.setAiModel(text); });
    column->addWidget(m_model);
    auto *modelHelp = new QLabel(AppTranslations::tr(QStringLiteral("config_ai_model_help")), m_section);
    modelHelp->setWordWrap(true);
    modelHelp->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    column->addWidget(modelHelp);
    auto *info = new QLabel(AppTranslations::tr(QStringLiteral("config_ai_keys_info")), m_section);
    info->setObjectName(QStringLiteral("config_ai_keys_info"));
    info->setWordWrap(true);
    info->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
        "background:{warningContainer};border:1px solid {warningBorder};border-radius:{radius.md}px;padding:8px;")));
    column->addWidget(info);
    body()->addWidget(m_section);

    connect(&controller, &ConfigAppController::formChanged, this, &ConfigAssistantCard::sync);
    sync();
}

// Finds the chip by its object name, which the constructor built from the same prefix and key.
// Returns null for a key with no row in the table.
QPushButton *ConfigAssistantCard::providerChip(const QString &key) const
{
    for (QPushButton *chip : m_chips)
        if (chip->objectName() == QStringLiteral("config_ai_provider_") + key)
            return chip;
    return nullptr;
}

void ConfigAssistantCard::sync()
{
    const bool on = m_controller.aiEnabled();
    m_toggle->setChecked(on);
    m_toggle->setText(AppTranslations::tr(on ? QStringLiteral("config_ai_on_title") : QStringLiteral("config_ai_off_title"))
                      + QStringLiteral("\n")
                      + AppTranslations::tr(on ? QStringLiteral("config_ai_on_subtitle")
                                               : QStringLiteral("config_ai_off_subtitle")));
    m_toggle->setEnabled(m_controller.canSave());
    // The section is only hidden, and the lines below still update it, so it is current when it
    // shows again.
    m_section->setVisible(on);
    for (QPushButton *chip : std::as_const(m_chips)) {
        chip->setChecked(chip->objectName() == QStringLiteral("config_ai_provider_") + m_controller.aiProvider());
        chip->setEnabled(m_controller.canSave());
    }
    // Rewriting the text moves the cursor to the end, so it is skipped when the field already
    // matches. Spaces at the ends of the field don't count: "gpt-4o " against a stored "gpt-4o" is
    // left alone while the user types on.
    if (m_model->text().trimmed() != m_controller.aiModel())
        m_model->setText(m_controller.aiModel());
    m_model->setPlaceholderText(defaultModel(m_controller.aiProvider()));
    m_model->setEnabled(m_controller.canSave());
}

} // namespace app
