/*
 * Draws small flags with painter calls, chosen by language code. paintFlag() is the shared route:
 * paintEvent() uses it for the widget and flagPixmap() uses it on a transparent pixmap. Both take
 * the flag's dimensions from flagSize() and round the surface up to whole pixels, so that the flag
 * is not cut. The widget keeps just the code and the height, and setLocale() repaints it when the
 * code changes.
 */
#include "app/widgets/language_flag_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

void verticalBands(QPainter &painter, const QRectF &r, const QColor &a, const QColor &b, const QColor &c)
{
    const double band = r.width() / 3.0;
    painter.fillRect(QRectF(r.left(), r.top(), band, r.height()), a);
    painter.fillRect(QRectF(r.left() + band, r.top(), band, r.height()), b);
    // The last band takes what is left instead of a third, so rounding cannot leave a strip
    // uncovered at the right edge.
    painter.fillRect(QRectF(r.left() + 2 * band, r.top(), r.width() - 2 * band, r.height()), c);
}

void unitedKingdom(QPainter &painter, const QRectF &r)
{
    const double w = r.width();
    const double h = r.height();
    const QColor blue(0x01, 0x21, 0x69);
    const QColor red(0xC8, 0x10, 0x2E);
    painter.fillRect(r, blue);

    // The order matters: the diagonals come first so that the upright cross covers their middle,
    // and white goes under red to leave a white border. The thick strokes run past the corners,
    // where the clip set in paintFlag() trims them.
    const QLineF down(r.topLeft(), r.bottomRight());
    const QLineF up(r.topRight(), r.bottomLeft());
    painter.setPen(QPen(Qt::white, 0.22 * h));
    painter.drawLine(down);
    painter.drawLine(up);
    painter.setPen(QPen(red, 0.08 * h));
    painter.drawLine(down);
    painter.drawLine(up);
    painter.setPen(Qt::NoPen);

    // The white upright spans 0.38 to 0.62 of the width and the red one 0.42 to 0.58, which leaves
    // 0.04 of white on each side.
    painter.fillRect(QRectF(r.left() + 0.38 * w, r.top(), 0.24 * w, h), Qt::white);
    painter.fillRect(QRectF(r.left(), r.top() + 0.32 * h, w, 0.36 * h), Qt::white);
    painter.fillRect(QRectF(r.left() + 0.42 * w, r.top(), 0.16 * w, h), red);
    painter.fillRect(QRectF(r.left(), r.top() + 0.38 * h, w, 0.24 * h), red);
}

} // namespace

LanguageFlagIcon::LanguageFlagIcon(const AppLocale &locale, double height, QWidget *parent)
    : QWidget(parent)
    , m_languageCode(locale.languageCode())
    , m_height(height)
{
    const QSizeF size = flagSize(height);
    setFixedSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize LanguageFlagIcon::sizeHint() const
{
    const QSizeF size = flagSize(m_height);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void LanguageFlagIcon::setLocale(const AppLocale &locale)
{
    // Locales that differ in something other than the language code need no repaint.
    if (locale.languageCode() == m_languageCode)
        return;
    m_languageCode = locale.languageCode();
    update();
}

void LanguageFlagIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF area(QPointF(), flagSize(m_height));
    // The widget can be a fraction of a pixel larger than the flag after rounding up; centring
    // shares that out.
    area.moveCenter(QRectF(rect()).center());
    paintFlag(painter, area, m_languageCode);
}

void LanguageFlagIcon::paintFlag(QPainter &painter, const QRectF &rect, const QString &languageCode)
{
    // The painter belongs to the caller, so its pen, clip and hints are restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, 2.0, 2.0);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    // The comparison is case-sensitive, and a code not listed here, such as "FR", ends as a plain
    // grey-blue block.
    if (languageCode == QLatin1String("fr"))
        verticalBands(painter, rect, QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39));
    else if (languageCode == QLatin1String("en"))
        unitedKingdom(painter, rect);
    else if (languageCode == QLatin1String("nko"))
        verticalBands(painter, rect, QColor(0xCE, 0x11, 0x26), QColor(0xFC, 0xD1, 0x16), QColor(0x00, 0x94, 0x60));
    else
        painter.fillRect(rect, QColor(0x78, 0x90, 0x9C));
    painter.restore();
}

QPixmap LanguageFlagIcon::flagPixmap(const QString &languageCode, double height, qreal devicePixelRatio)
{
    const QSizeF size = flagSize(height);
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QPixmap pixmap(pixels);
    // With the ratio set, painting uses logical units: a height of 12 at ratio 2 gives 24 rows of
    // pixels, yet the flag is still drawn 12 high.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined; the fill also keeps the area outside the rounded
    // corners clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintFlag(painter, QRectF(QPointF(), size), languageCode);
    return pixmap;
}

} // namespace app
