#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QList>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class ConfigAppController;
class ConfigAppForm;
class ConfigTextField;
class PhoneNumberField;
class TextController;

// The first card: name and acronym, the registration-number and
// receipt-number sections, the three phones (Guinea first), e-mail,
// address, motto, IRE and DCE, and the logo with its preview and pick
// buttons. Rows of two stand side by side from 600, stacked below.
class ConfigMainCard : public ConfigCard {
    Q_OBJECT
public:
    ConfigMainCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent = nullptr);

    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass) override;

    QComboBox *matriculeModeBox() const { return m_mode; }
    ConfigTextField *matriculePatternField() const { return m_pattern; }
    QLabel *manualHelp() const { return m_manualHelp; }
    PhoneNumberField *phoneField(int index) const { return m_phones.value(index); }
    QLabel *logoPreview() const { return m_preview; }
    QPushButton *galleryButton() const { return m_gallery; }

private:
    PhoneNumberField *phone(const QString &name, const QString &label, TextController &text, bool required,
                            ConfigAppForm &form);
    QWidget *numberingSection(const QString &name, const QString &titleKey, const QString &subtitleKey,
                              const QString &icon, QBoxLayout **body);
    void syncMode();
    void showLogo();
    void showPlaceholder(bool error);

    ConfigAppController &m_controller;
    QList<QBoxLayout *> m_rows;
    QBoxLayout *m_split;
    QComboBox *m_mode;
    ConfigTextField *m_pattern;
    QLabel *m_manualHelp;
    QList<PhoneNumberField *> m_phones;
    QLabel *m_preview;
    QPushButton *m_gallery;
    QPushButton *m_camera;
    QBoxLayout *m_logoButtons;
    quint64 m_logoLoads = 0;
};

} // namespace app
