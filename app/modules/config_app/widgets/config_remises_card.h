#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QList>

class QCheckBox;
class QWidget;

namespace app {

class ConfigAppController;
class ConfigAppForm;
class ConfigTextField;

// The three discounts (annual, family, simple) side by side at every width,
// each a tick and its percentage (dimmed while off; unticking empties it),
// and, while the family discount is on, the number of children from which
// it applies.
class ConfigRemisesCard : public ConfigCard {
    Q_OBJECT
public:
    ConfigRemisesCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent = nullptr);

    QCheckBox *tick(int index) const { return m_ticks.value(index); }
    ConfigTextField *percentField(int index) const { return m_percents.value(index); }
    QWidget *familyBlock() const { return m_family; }

private:
    void sync();

    ConfigAppController &m_controller;
    QList<QCheckBox *> m_ticks;
    QList<ConfigTextField *> m_percents;
    QWidget *m_family;
};

} // namespace app
