#pragma once

#include <QFrame>
#include <QHash>
#include <QStringList>

class QCheckBox;
class QLabel;

namespace app {

class AssignRolePermissionController;

// One group of the catalogue on the assignment screen: its name, a
// three-state box (ticked when every key is granted, mixed when some are),
// the count "granted/keys", then one row per key with its box and a mark:
// a cloud in the warning colour while the change waits to be sent, a seal
// when granted. Every box is disabled while a change runs.
class PermissionGroupCard : public QFrame
{
    Q_OBJECT
public:
    PermissionGroupCard(AssignRolePermissionController &controller, const QString &name, const QStringList &keys,
                        QWidget *parent = nullptr);

    QCheckBox *groupBox() const { return m_groupBox; }
    QLabel *countLabel() const { return m_count; }
    QCheckBox *keyBox(const QString &key) const { return m_boxes.value(key); }
    // "pending", "granted" or "" for a key's mark.
    QString markOf(const QString &key) const;
    const QStringList &keys() const { return m_keys; }

    void refresh();

private:
    void applyStyle();

    AssignRolePermissionController &m_controller;
    QStringList m_keys;
    QCheckBox *m_groupBox = nullptr;
    QLabel *m_count = nullptr;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, QLabel *> m_marks;
    QHash<QString, QFrame *> m_rows;
    QHash<QString, QString> m_markNames;
};

} // namespace app
