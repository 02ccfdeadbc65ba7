#pragma once

#include "app/data/models/frais_fourniture_option.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace app {

// The checklist of supplies fees: tiles in one to three columns, a count,
// select-all and clear chips and the running total. The owner holds the
// ticked ids; a tap is reported and shows once the owner passes the new
// selection. Nothing at all is shown without options.
class InscriptionFraisFournitureSection : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<FraisFournitureOption> options;
        QSet<qint64> selectedIds;
        std::function<void(const FraisFournitureOption &option)> onToggle;
        std::function<void()> onSelectAll;
        std::function<void()> onClearAll;
        QString subtitle;
        QColor accentColor;
    };

    explicit InscriptionFraisFournitureSection(Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    // 1 below 420, 2 below 720, else 3.
    static int columnsForWidth(int width);
    static double selectedTotal(const QList<FraisFournitureOption> &options, const QSet<qint64> &selected);
    static double catalogueTotal(const QList<FraisFournitureOption> &options);

    int columns() const { return m_columns; }
    QLabel *countPill() const { return m_count; }
    QPushButton *selectChip() const { return m_selectChip; }
    QPushButton *clearChip() const { return m_clearChip; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QLabel *catalogueLabel() const { return m_catalogue; }
    QLabel *totalAmount() const { return m_totalAmount; }
    QList<QWidget *> tiles() const { return m_tiles; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void rebuildTiles();
    void layoutTiles(int width);

    Inputs m_inputs;
    int m_columns = 1;
    QWidget *m_card = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_selectChip = nullptr;
    QPushButton *m_clearChip = nullptr;
    QWidget *m_tileArea = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_tiles;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_catalogue = nullptr;
    QLabel *m_totalAmount = nullptr;
};

} // namespace app
