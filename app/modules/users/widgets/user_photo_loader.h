#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// The photos of the users lists, fetched once each through the network
// image cache (which follows only what the back end's origin rule allows)
// and announced when they arrive so that the lists repaint.
class UserPhotoLoader : public QObject
{
    Q_OBJECT
public:
    static UserPhotoLoader &instance();

    // The photo when it is here; otherwise none, and its fetch starts (once).
    std::optional<QImage> image(const QString &url);

    // The address of a stored photo path under the back end's origin, when
    // the program may follow it; empty otherwise (the initial shows).
    static QString addressOf(const QVariant &photo);

Q_SIGNALS:
    void loaded(const QString &url);

private:
    UserPhotoLoader() = default;
    QHash<QString, QImage> m_images;
    QSet<QString> m_asked;
};

} // namespace app
