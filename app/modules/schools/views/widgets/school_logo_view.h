#pragma once

#include <QLabel>

#include <optional>

namespace app {

// An establishment's logo in a circle (or rounded square): the file kept on
// this device, else the image at an address on the back end's storage, else
// the default logo (the accent colour with a school icon) while it loads and
// when it cannot be shown.
class SchoolLogoView : public QLabel
{
    Q_OBJECT
public:
    SchoolLogoView(int size, bool round, QWidget *parent = nullptr);

    // A file inside the data folder.
    void showFile(const QString &path);
    // An address; nothing is asked for an empty one.
    void showAddress(const std::optional<QString> &address);
    void showDefault();
    // The image shown is not the default one.
    bool showsImage() const { return m_image; }

private:
    void showImage(const QImage &image);

    int m_size;
    bool m_round;
    bool m_image = false;
    quint64 m_request = 0;
};

} // namespace app
