#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QAbstractButton;
class QWidget;

namespace app {

// The icon set: one SVG file per icon in "icons/<name>.svg" of the assets,
// drawn with "currentColor" and tinted here. Screens show these instead of
// emoji or symbol characters, which the shipped fonts may lack.
class AppIcons {
public:
    static QString filePath(const QString &name);
    static bool exists(const QString &name);

    // The icon drawn at `size` logical pixels in `color`; a null pixmap when
    // the file is missing.
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);

    // A label showing the icon in the token colour `colorToken` ("primary",
    // "textMuted"...), tinted again when the tokens change.
    static QLabel *label(const QString &name, const QString &colorToken, int size, QWidget *parent);
    // Sets a button's icon the same way.
    static void setButtonIcon(QAbstractButton *button, const QString &name, const QString &colorToken, int size);
};

} // namespace app
