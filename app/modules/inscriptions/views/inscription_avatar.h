#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace app {

class AuthCachedElevePhoto;

// A round avatar of an enrolled student: the initial in the avatar colour
// on a 15 % fill, ringed at 35 %; with a photo address, the picture over it
// (the initial stays while it loads and when it fails).
class InscriptionAvatar : public QWidget
{
    Q_OBJECT
public:
    InscriptionAvatar(const QString &initial, const QColor &color, int size, const std::optional<QString> &photoUrl,
                      QWidget *parent = nullptr);

    QString initial() const { return m_initial; }
    QColor color() const { return m_color; }
    AuthCachedElevePhoto *photo() const { return m_photo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_color;
    AuthCachedElevePhoto *m_photo = nullptr;
};

} // namespace app
