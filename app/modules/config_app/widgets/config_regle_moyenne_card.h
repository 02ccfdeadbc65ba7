#pragma once

#include "app/modules/config_app/widgets/config_card.h"

class QRadioButton;

namespace app {

class ConfigAppController;

// Which of the two rules the averages follow ("total_classe" or
// "matieres_composees"), as two radio rows with their explanations.
class ConfigRegleMoyenneCard : public ConfigCard {
    Q_OBJECT
public:
    explicit ConfigRegleMoyenneCard(ConfigAppController &controller, QWidget *parent = nullptr);
    QRadioButton *option(int index) const { return index == 0 ? m_total : m_composees; }

private:
    void sync();
    ConfigAppController &m_controller;
    QRadioButton *m_total;
    QRadioButton *m_composees;
};

} // namespace app
