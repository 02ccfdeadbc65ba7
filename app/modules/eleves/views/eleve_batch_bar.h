#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace app {

// A floating bar under the students list for a selection: the count, a
// "select all" and the main button (the identity-card sheet on teal, or
// the batch re-enrolment on green), which needs a selection.
class EleveBatchBar : public QFrame
{
    Q_OBJECT
public:
    enum class Kind { Cards, Reinscription };

    explicit EleveBatchBar(Kind kind, QWidget *parent = nullptr);

    // `busy`: the card sheet is being made (select all and the main button
    // wait; the re-enrolment bar is never busy).
    void setState(int selected, bool busy);

    Kind kind() const { return m_kind; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *mainButton() const { return m_main; }

Q_SIGNALS:
    void selectAllRequested();
    void mainRequested();

private:
    void applyStyle();

    Kind m_kind;
    QLabel *m_count = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_main = nullptr;
    bool m_busy = false;
};

} // namespace app
