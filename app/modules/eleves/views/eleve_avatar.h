#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace app {

class AuthCachedElevePhoto;
struct Eleve;

// A student's round avatar: the photo from the authenticated address when
// the student has an id and a photo path, over the initial on the
// student's avatar colour, which shows while it loads and when it fails.
class EleveAvatar : public QWidget
{
    Q_OBJECT
public:
    EleveAvatar(const Eleve &eleve, int size, QWidget *parent = nullptr);

    // A ring in this colour around the circle (none when invalid).
    void setRing(const QColor &ring);
    QString initial() const { return m_initial; }
    QColor fill() const { return m_fill; }
    bool hasPhotoSource() const { return m_photo != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_fill;
    QColor m_ring;
    AuthCachedElevePhoto *m_photo = nullptr;
};

} // namespace app
