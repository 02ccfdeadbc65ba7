#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace app {

// The title bar of the month picker: the count of chosen months and the
// select-all and clear buttons; one row from 420 px, else the title above.
class InscriptionMonthQuickActions : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onSelectAll;
        std::function<void()> onClearAll;
        int selectedCount = 0;
        int maxCount = 0;
        QColor accentColor;
    };

    explicit InscriptionMonthQuickActions(Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    static bool oneRow(int width);
    bool isOneRow() const { return m_oneRow; }
    QLabel *title() const { return m_title; }
    QLabel *pill() const { return m_pill; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearButton() const { return m_clear; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void arrange(int width);

    Inputs m_inputs;
    bool m_oneRow = true;
    QLabel *m_title = nullptr;
    QLabel *m_pill = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clear = nullptr;
    QWidget *m_actions = nullptr;
    QBoxLayout *m_layout = nullptr;
};

} // namespace app
