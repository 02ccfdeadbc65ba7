#pragma once

#include "app/data/models/eleve.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class WindowOverlay;

// A parent's children: a spinner while they load, then the list (a press
// opens the student's file where the program has it), "no child", or why
// they could not be had. Without a source of children (the students'
// service) it says at once that it cannot load them.
class ParentChildrenDialog : public QWidget
{
    Q_OBJECT
public:
    static void open(const QString &parentName, qint64 parentId, QWidget *window = nullptr);

    ParentChildrenDialog(const QString &parentName, qint64 parentId, QWidget *overlay);

    // "loading", "list", "empty", "error".
    QString shown() const;
    QLabel *messageLabel() const { return m_message; }
    const QList<QPushButton *> &childRows() const { return m_rows; }

    // A child's title: "nom prenom", else the registration number, else "-".
    static QString titleOf(const Eleve &eleve);
    static QString initialOf(const Eleve &eleve);

private:
    QCoro::Task<void> load(qint64 parentId);
    void showChildren(const QList<Eleve> &children);
    void showError(const QString &message);
    void closeOwn();
    void applyStyle();

    QPointer<WindowOverlay> m_overlay;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_message = nullptr;
    QList<QPushButton *> m_rows;
    QString m_shown = QStringLiteral("loading");
};

} // namespace app
