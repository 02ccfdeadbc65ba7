#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QList>

class QGridLayout;
class QPushButton;

namespace app {

class ConfigAppController;

// The four frame colours (navigation bar, its text, side bar, its text),
// each a field showing its text and swatch that opens the picker. Two rows
// of two from 600, one column below.
class ConfigColorsCard : public ConfigCard {
    Q_OBJECT
public:
    explicit ConfigColorsCard(ConfigAppController &controller, QWidget *parent = nullptr);
    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass) override;

    QPushButton *colorField(int index) const { return m_fields.value(index); }
    // Seven characters, "#" first, readable as a colour.
    static bool isTypedColor(const QString &text);
    // Opens the picker of one value ("navbar", "navbar_text", ...).
    void openPicker(const QString &which);

private:
    void sync();
    void place();

    ConfigAppController &m_controller;
    QGridLayout *m_grid;
    QList<QPushButton *> m_fields;
};

} // namespace app
