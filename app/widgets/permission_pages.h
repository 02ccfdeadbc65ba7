#pragma once

#include <QStackedWidget>
#include <QString>

namespace app {

// The three faces of a list screen behind a right: "loading" while the
// rights are read, "locked" without the view right, then its content.
class PermissionPages : public QStackedWidget
{
    Q_OBJECT
public:
    // The faces are named `<prefix>_loading`, `<prefix>_locked` and
    // `<prefix>_content`.
    explicit PermissionPages(const QString &prefix, QWidget *parent = nullptr);

    // The screen's own widgets go in here.
    QWidget *content() const { return m_content; }
    void showFor(bool rightsRead, bool canView);
    // "loading", "locked" or "content".
    QString shown() const;

private:
    QWidget *m_content = nullptr;
};

} // namespace app
