#pragma once

#include <QPixmap>
#include <QWidget>

namespace app {

// The application logo ("images/logo.png" in the assets) fitted inside its
// box; when the image cannot be loaded, a rounded school icon in the
// primary colour.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(int width, int height, QWidget *parent = nullptr);
    // Square logo.
    explicit AppLogo(int size, QWidget *parent = nullptr)
        : AppLogo(size, size, parent)
    {
    }

    static QString assetPath() { return QStringLiteral("images/logo.png"); }

    bool hasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSchoolIcon(QPainter &painter, const QRectF &box) const;

    QSize m_size;
    QPixmap m_image;
};

} // namespace app
