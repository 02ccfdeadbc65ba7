#pragma once

#include <QStringList>
#include <QWidget>

namespace app {

// The brand half of the wide account screens: brand blue under the school
// picture, the logo in a white badge, the product name and a line under it.
class AuthBrandPanel : public QWidget {
    Q_OBJECT
public:
    // One line of the panel: an icon of the set and its text.
    struct Feature {
        QString icon;
        QString text;
    };

    AuthBrandPanel(const QString &title, const QString &tagline, const QList<Feature> &features = {},
                   QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_background;
};

} // namespace app
