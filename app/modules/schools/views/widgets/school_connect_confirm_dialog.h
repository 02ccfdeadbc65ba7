#pragma once

#include "app/data/models/school.h"

#include <QCoroTask>
#include <QFrame>
#include <QVariant>

class QPushButton;

namespace app {

class WindowOverlay;

// The question before switching to another establishment: from which one
// (when the current one has another name), to which one (its logo or
// monogram, address, telephone), what the switch does, cancel or connect.
// A tap outside counts as cancel.
class SchoolConnectConfirmDialog : public QFrame
{
    Q_OBJECT
public:
    // `arguments`: "school" (School::toMap), "current_name", "logo".
    static QCoro::Task<QVariant> ask(QVariant arguments, QWidget *host = nullptr);
    // Whether the "from" box shows: a current name, trimmed, other than the
    // target's (case ignored).
    static bool showsFrom(const QString &currentName, const QString &targetName);

    QPushButton *connectButton() const { return m_connect; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    SchoolConnectConfirmDialog(const School &target, const QString &currentName, const QString &logo,
                               WindowOverlay *overlay);

    WindowOverlay *m_overlay;
    QPushButton *m_connect = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace app
