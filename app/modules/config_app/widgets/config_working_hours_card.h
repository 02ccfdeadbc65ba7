#pragma once

#include "app/modules/config_app/widgets/config_card.h"

class QBoxLayout;

namespace app {

class ConfigAppController;
class ConfigAppForm;
class ConfigTextField;

// The working day's start and end, typed through the time filter ("0730"
// shows "07:30"), both required and checked as HH:MM.
class ConfigWorkingHoursCard : public ConfigCard {
    Q_OBJECT
public:
    ConfigWorkingHoursCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent = nullptr);
    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass) override;

    ConfigTextField *startField() const { return m_start; }
    ConfigTextField *endField() const { return m_end; }

private:
    QBoxLayout *m_row;
    ConfigTextField *m_start;
    ConfigTextField *m_end;
};

} // namespace app
