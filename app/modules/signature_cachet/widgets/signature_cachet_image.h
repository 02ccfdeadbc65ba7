#pragma once

#include <QByteArray>
#include <QLabel>
#include <QString>

namespace app {

// A stored signature or stamp, fetched through the signatures service (the
// session's token only to the back end, local files only from the data
// folder) once per address while it lives; a small "loading" text while
// it comes, the fallback icon when there is none.
class SignatureCachetImage : public QLabel
{
    Q_OBJECT
public:
    SignatureCachetImage(QString fallbackIcon, QWidget *parent = nullptr);

    // A new address starts a new download; the same one keeps the one made.
    void setAddress(const QString &address);
    // Bytes already in hand (a file just picked or drawn).
    void setBytes(const QByteArray &bytes);
    QString address() const { return m_address; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFallback();
    void showImage();

    QString m_fallbackIcon;
    QString m_address;
    QPixmap m_image;
    int m_generation = 0;
};

} // namespace app
