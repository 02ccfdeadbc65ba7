#pragma once

#include "app/data/models/school.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class SchoolsController;

// Everything the list holds about one establishment, read-only: identity,
// contacts, administrative references, description, the staff and linked
// users (platform role only) and the record's dates. Close, or edit with
// the edit right. The width class is the window's when it opens.
class SchoolDetailsSheet : public QWidget
{
    Q_OBJECT
public:
    enum class SizeClass { Mobile, Tablet, Desktop };

    SchoolDetailsSheet(SchoolsController &controller, const School &school, int windowWidth,
                       QWidget *parent = nullptr);

    // Opens it as a dialog a tap outside closes.
    static QCoro::Task<void> open(SchoolsController &controller, School school, QWidget *window = nullptr);
    static SizeClass sizeClassFor(int windowWidth);

    SizeClass sizeClass() const { return m_size; }
    // The value shown for a label key, when its row is shown.
    QString valueOf(const QString &labelKey) const;
    QPushButton *editButton() const { return m_edit; }
    QPushButton *closeButton() const { return m_close; }
    QWidget *usersSections() const { return m_users; }

Q_SIGNALS:
    // Edit was chosen: the sheet closed itself.
    void editRequested(const School &school);

private:
    QWidget *header();
    QWidget *body();
    QWidget *footer();
    QWidget *section(const char *titleKey, const QList<QWidget *> &items);
    QWidget *item(const QString &icon, const QString &labelKey, const QString &value);

    QPointer<SchoolsController> m_controller;
    School m_school;
    SizeClass m_size;
    QHash<QString, QLabel *> m_values;
    QPushButton *m_edit = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_users = nullptr;
};

} // namespace app
