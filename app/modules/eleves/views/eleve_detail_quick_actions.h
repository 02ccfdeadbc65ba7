#pragma once

#include "app/modules/eleves/controllers/eleve_detail_rules.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace app {

// The student page's bar of quick actions: one row of buttons sharing the
// width from 420 px of its own width, a column of full-width buttons
// below. Primary buttons are filled with the accent colour, the others
// outlined with it.
class EleveDetailQuickActions : public QWidget
{
    Q_OBJECT
public:
    EleveDetailQuickActions(const QList<EleveDetailRules::QuickActionItem> &items, const QColor &accent,
                            QWidget *parent = nullptr);

    bool isColumn() const { return m_column; }
    const QList<QPushButton *> &buttons() const { return m_buttons; }

Q_SIGNALS:
    void triggered(EleveDetailRules::QuickAction action);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout(int width);

    QBoxLayout *m_layout = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_column = false;
};

} // namespace app
