#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QVariantMap>

class QLabel;

namespace app {

class UserAvatar;

// One connected user: the avatar with its presence dot, the name, when it
// was last seen (after its establishment for the platform's staff) and the
// icons of its first three platforms. A press opens its sessions.
class ConnectedUserRow : public QFrame
{
    Q_OBJECT
public:
    ConnectedUserRow(const QVariantMap &user, bool showSchool, const QDateTime &now, QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    QLabel *seenLabel() const { return m_seen; }
    int platformIcons() const { return m_platforms; }
    QString photoUrl() const { return m_photoUrl; }

    // "il y a 45 s", "à l'instant", "14:05".
    static QString lastSeenText(const QVariant &isoTime, const QDateTime &now);
    // A platform's label, icon and colour ("android", "windows", "web"...).
    static QString platformLabel(const QString &platform);
    static QString platformIcon(const QString &platform);
    static QColor platformColor(const QString &platform);
    // The address of a connected user's photo (none: the initial).
    static QString photoOf(const QVariantMap &user);

Q_SIGNALS:
    void pressed(const QVariantMap &user);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QVariantMap m_user;
    QLabel *m_name = nullptr;
    QLabel *m_seen = nullptr;
    int m_platforms = 0;
    QString m_photoUrl;
};

} // namespace app
