/*
 * Shows a widget at given widths, lets pending events lay it out, runs the caller's check and then
 * writes an optional PNG. The check runs before the picture is taken, so whatever it changes in
 * the widget is in the shot.
 */
#include "tests/support/render_at_widths.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace testsupport {

void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVELO_SHOTS_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void renderAtWidth(QWidget *widget, const QString &name, int width, int height,
                   const std::function<void(int width)> &check)
{
    widget->resize(width, height);
    widget->show();
    // Delivers the queued resize and layout events; without this the check could measure the
    // previous width.
    QCoreApplication::processEvents();
    if (check)
        check(width);
    saveShot(widget, QStringLiteral("%1_%2").arg(name).arg(width));
}

void renderAtWidths(QWidget *widget, const QString &name, int height, const std::function<void(int width)> &check)
{
    for (int width : screenWidths())
        renderAtWidth(widget, name, width, height, check);
}

} // namespace testsupport
