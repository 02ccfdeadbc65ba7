#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

// One assignment list of the user form (the classes, or the groups): a
// header with the title, the hint or the number ticked, a count and a
// clear button; then a spinner, the empty text or the ticked tiles. A
// disabled panel (the groups while no class is ticked) is drawn faded,
// says why, and takes no input.
class AssignmentPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Kind { Classes, Groupes };
    struct Item
    {
        qint64 id = 0;
        QString title;
        QString subtitle;
    };

    explicit AssignmentPanel(Kind kind, QWidget *parent = nullptr);

    void setItems(const QList<Item> &items, bool loading);
    void setSelected(const QList<qint64> &ids);
    // Disabled with the reason shown in place of the hint.
    void setAccepting(bool accepting, const QString &disabledHint = {});
    bool accepting() const { return m_accepting; }

    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *countBadge() const { return m_count; }
    QToolButton *clearButton() const { return m_clear; }
    QLabel *emptyLabel() const { return m_empty; }
    const QList<QCheckBox *> &tiles() const { return m_tiles; }

Q_SIGNALS:
    void toggled(qint64 id);
    void cleared();

private:
    void refreshHeader();
    void applyStyle();

    Kind m_kind;
    QLabel *m_subtitle = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_listBox = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QCheckBox *> m_tiles;
    QList<qint64> m_ids;
    QList<qint64> m_selected;
    bool m_accepting = true;
    QString m_disabledHint;
};

} // namespace app
