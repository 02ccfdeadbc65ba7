/*
 * Draws named SVG icons in a given colour and keeps labels and buttons tinted with theme colours.
 * Each drawing starts from SVG text read once per name, with currentColor replaced in a copy
 * before Qt renders it. The label and button helpers hand ThemeTokenSource a callback that looks
 * the colour token up again and redraws, so the token's name is remembered instead of a colour.
 * The text cache is a static hash without a lock, so calls belong on the GUI thread, where QPixmap
 * is used anyway.
 */
#include "app/widgets/app_icons.h"

#include "app/core/constants/theme_token_source.h"
#include "app/utils/assets_dir.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QtMath>

namespace app {

namespace {

// The SVG text of each icon, read once.
QByteArray iconSource(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return *it;
    QFile file(AppIcons::filePath(name));
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // A file that cannot be opened is stored as empty text, so a missing icon costs one attempt
    // and stays missing until the process ends, even if the file appears later.
    cache.insert(name, text);
    return text;
}

} // namespace

QString AppIcons::filePath(const QString &name)
{
    return AssetsDir::filePath(QStringLiteral("icons/%1.svg").arg(name));
}

bool AppIcons::exists(const QString &name)
{
    return !iconSource(name).isEmpty();
}

QPixmap AppIcons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    QByteArray svg = iconSource(name);
    if (svg.isEmpty() || size <= 0)
        return {};
    // HexRgb leaves the alpha out; it is applied below as painter opacity. Half-transparent red
    // becomes "#ff0000" drawn at about 0.5. The replacement changes this copy, and the cached text
    // keeps currentColor for the next tint.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // Rounded up so a fractional ratio does not cut the edge: 15 at 1.25 is 18.75, giving 19
    // pixels.
    const int pixels = qCeil(size * devicePixelRatio);
    QPixmap out(pixels, pixels);
    out.fill(Qt::transparent);
    {
        // The painter works in physical pixels and must end before the ratio is set on the pixmap,
        // hence the inner block.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon AppIcons::icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    const QPixmap one = pixmap(name, color, size, 1.0);
    if (one.isNull())
        return result;
    result.addPixmap(one);
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

QLabel *AppIcons::label(const QString &name, const QString &colorToken, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("icon_") + name);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("iconName", name);
    QPointer<QLabel> guard(label);
    ThemeTokenSource::follow(label, [guard, name, colorToken, size]() {
        if (!guard)
            return;
        const qreal ratio = guard->devicePixelRatioF();
        guard->setPixmap(pixmap(name, ThemeTokens::current().color(colorToken), size, ratio));
    });
    return label;
}

void AppIcons::setButtonIcon(QAbstractButton *button, const QString &name, const QString &colorToken, int size)
{
    button->setProperty("iconName", name);
    button->setProperty("iconToken", colorToken);
    button->setIconSize(QSize(size, size));
    QPointer<QAbstractButton> guard(button);
    // Name and token are read from the button's properties on each run, not captured, so a later
    // call that changes them also changes what the first follower draws.
    auto apply = [guard]() {
        if (!guard)
            return;
        const QColor colour = ThemeTokens::current().color(guard->property("iconToken").toString());
        guard->setIcon(icon(guard->property("iconName").toString(), colour, guard->iconSize().width()));
    };
    // Called again on the same button (a toggled icon): one follower only.
    if (button->property("iconFollowsTokens").toBool()) {
        apply();
        return;
    }
    button->setProperty("iconFollowsTokens", true);
    ThemeTokenSource::follow(button, apply);
}

} // namespace app
