#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class ConfigAppController;

// The assistant: on or off, and while on the provider (Groq, Gemini,
// OpenAI, Anthropic in two rows of two) and an optional model whose hint is
// the provider's default. Nothing here holds a key: the providers' keys
// live in the back end's environment.
class ConfigAssistantCard : public ConfigCard {
    Q_OBJECT
public:
    explicit ConfigAssistantCard(ConfigAppController &controller, QWidget *parent = nullptr);

    QPushButton *toggle() const { return m_toggle; }
    QWidget *providerSection() const { return m_section; }
    QPushButton *providerChip(const QString &key) const;
    QLineEdit *modelEdit() const { return m_model; }
    // The model a provider uses when none is named ("gpt-4o-mini" for an
    // unknown one).
    static QString defaultModel(const QString &provider);

private:
    void sync();

    ConfigAppController &m_controller;
    QPushButton *m_toggle;
    QWidget *m_section;
    QList<QPushButton *> m_chips;
    QLineEdit *m_model;
};

} // namespace app
