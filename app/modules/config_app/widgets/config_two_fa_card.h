#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QList>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace app {

class ConfigAppController;

// The second-factor policy: the main toggle (turning it off clears the
// methods) and, while on, one code channel (SMS or e-mail) and one
// biometric method (fingerprint or face), each tile toggling its method.
class ConfigTwoFaCard : public ConfigCard {
    Q_OBJECT
public:
    explicit ConfigTwoFaCard(ConfigAppController &controller, QWidget *parent = nullptr);
    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass) override;

    QPushButton *toggle() const { return m_toggle; }
    QWidget *methods() const { return m_methods; }
    // "sms", "email", "fingerprint", "face".
    QPushButton *methodTile(const QString &method) const;

private:
    void sync();

    ConfigAppController &m_controller;
    QPushButton *m_toggle;
    QWidget *m_methods;
    QList<QBoxLayout *> m_groups;
    QList<QPushButton *> m_tiles;
};

} // namespace app
