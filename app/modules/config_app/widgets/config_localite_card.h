#pragma once

#include "app/modules/config_app/widgets/config_card.h"

#include <QVariantList>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class ConfigAppController;
class ConfigAppForm;

// Region, prefecture and commune (each usable once the one above is
// chosen), then the coordinates: automatic (the locality's summary and the
// look-up button) or manual, and the latitude and longitude fields.
class ConfigLocaliteCard : public ConfigCard {
    Q_OBJECT
public:
    ConfigLocaliteCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent = nullptr);
    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass) override;

    QComboBox *regionBox() const { return m_region; }
    QComboBox *prefectureBox() const { return m_prefecture; }
    QComboBox *communeBox() const { return m_commune; }
    QPushButton *fetchButton() const { return m_fetch; }
    QLabel *summaryLabel() const { return m_summary; }

private:
    void syncLists();
    void syncCoordinates();
    static void fill(QComboBox *box, const QString &label, const QVariantList &options,
                     std::optional<qint64> selected, bool enabled);

    ConfigAppController &m_controller;
    QBoxLayout *m_dropdowns;
    QBoxLayout *m_coordinates;
    QComboBox *m_region;
    QComboBox *m_prefecture;
    QComboBox *m_commune;
    QPushButton *m_auto;
    QPushButton *m_manual;
    QLabel *m_summary;
    QPushButton *m_fetch;
};

} // namespace app
