#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// The widths every screen is looked at: a phone, a tablet, a desktop.
inline const QList<int> &screenWidths()
{
    static const QList<int> widths{390, 800, 1280};
    return widths;
}

// Grabs `widget` into "<name>.png" of the folder TAVELO_SHOTS_DIR names;
// nothing when it is not set.
void saveShot(QWidget *widget, const QString &name);

// Shows `widget` at `width` x `height`, lets it lay out, runs `check` (if
// any) and saves "<name>_<width>.png".
void renderAtWidth(QWidget *widget, const QString &name, int width, int height = 844,
                   const std::function<void(int width)> &check = {});

// The same at each of screenWidths().
void renderAtWidths(QWidget *widget, const QString &name, int height = 844,
                    const std::function<void(int width)> &check = {});

} // namespace testsupport
