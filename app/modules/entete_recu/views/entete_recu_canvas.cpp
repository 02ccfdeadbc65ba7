/*
 * Draws the preview of the receipt header and turns clicks on it into selections. One routine,
 * `layOut`, serves measuring (no painter), collecting clickable boxes (a list) and painting (a
 * painter), so the three agree on every position. A `previewChanged` signal decodes the images,
 * rebuilds the boxes and fixes the height; a resize does the same without decoding. Painting
 * leaves the stored boxes alone, so clicks are matched against those of the last rebuild or
 * resize.
 */
#include "app/modules/entete_recu/views/entete_recu_canvas.h"

#include "app/core/constants/entete_recu_palette.h"
#include "app/data/models/entete_recu_values.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/translations/app_translations.h"
#include "app/utils/font_loader.h"
#include "app/widgets/app_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace app {

namespace {

constexpr double kCardPadding = 16;
constexpr double kSideColumn = 100;
// The classic layout shows these two texts when the matching text holder is blank.
const QString kClassicTitre = QStringLiteral("République de Guinée");
const QString kClassicSousTitre =
    QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");

// Qt refuses a pixel size of zero or less, hence the floor of 1: 12.5 becomes 13 and 0.2 becomes
// 1.
QFont enteteCanvasFont(double pixels, int weight, bool italic, bool underline)
{
    QFont font;
    font.setFamilies(FontLoader::families());
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// A value other than "left" or "right" is centred, an unknown one included.
Qt::Alignment enteteCanvasAlign(const QString &align)
{
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// A text laid out at a width, its lines `lineHeight` apart (0: the font's).
struct EnteteCanvasText
{
    // A QTextLayout cannot be copied; held by pointer, the result can be returned and moved into a
    // vector.
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

// Each line takes the larger of its own height and `lineHeight`, and sits in the middle of that
// step. With a 14 px line and a step of 15, the first line is at 0.5 and the next at 15.5. A step
// smaller than the font's line is ignored, so lines do not overlap. `height` is the sum of the
// steps.
EnteteCanvasText enteteCanvasLayout(const QString &text, const QFont &font,
                                    const QList<QTextLayout::FormatRange> &formats, Qt::Alignment align,
                                    double width, double lineHeight)
{
    EnteteCanvasText out;
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(align);
    // A word longer than the column is broken inside rather than running out of its box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(option);
    out.layout->setFormats(formats);
    out.layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        // Callers subtract their margins first, so a column squeezed to 0 arrives here as -8.
        line.setLineWidth(std::max(1.0, width));
        const double step = std::max(line.height(), lineHeight);
        line.setPosition(QPointF(0, y + (step - line.height()) / 2));
        y += step;
    }
    out.layout->endLayout();
    out.height = y;
    return out;
}

// One zone as the preview draws it: its runs, or its text ("…" when empty).
EnteteCanvasText enteteCanvasZone(const EnteteRecuFreeLine &zone, double width, QColor *plainColor)
{
    const EnteteRecuLineStyle &s = zone.style;
    const QFont font = enteteCanvasFont(s.fontSize, s.bold ? 800 : 400, s.italic, s.underline);
    // Runs replace the zone's plain text entirely; `zone.text` is not read in this branch.
    if (zone.hasSpans()) {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const EnteteRecuSpan &span : zone.spans) {
            if (span.text.isEmpty())
                continue;
            QTextLayout::FormatRange range;
            // Start and length are taken from the text after its case change, because upper-casing
            // can lengthen it ("ß" gives "SS"). Runs "abc" and "de" give ranges 0+3 and 3+2.
            // Measuring the raw text would shift the colours of the later runs.
            range.start = int(text.size());
            text += s.applyCase(span.text);
            range.length = int(text.size()) - range.start;
            range.format.setForeground(parseEnteteHexColor(span.color).value_or(EnteteRecuPalette::spanFallback()));
            // The zone's bold and italic add to the run's own, so a run cannot switch them off;
            // underline comes from the zone alone.
            range.format.setFontWeight(span.bold || s.bold ? 800 : 400);
            range.format.setFontItalic(span.italic || s.italic);
            range.format.setFontUnderline(s.underline);
            formats << range;
        }
        *plainColor = EnteteRecuPalette::spanFallback();
        // The step is 1.25 times the font size: a 12 px zone has lines at least 15 px apart.
        return enteteCanvasLayout(text, font, formats, enteteCanvasAlign(s.align), width, 1.25 * s.fontSize);
    }
    *plainColor = parseEnteteHexColor(s.color).value_or(EnteteRecuPalette::zoneFallback());
    // The placeholder gives an empty zone a visible mark to click on.
    const QString text = zone.text.isEmpty() ? QStringLiteral("…") : zone.text;
    return enteteCanvasLayout(s.applyCase(text), font, {}, enteteCanvasAlign(s.align), width, 1.25 * s.fontSize);
}

// Fits the whole image inside the box, centred and undistorted: 200x100 in a 50x50 box is drawn
// 50x25, 12.5 px below the top. The rounded clip follows the box and not the image, so corners are
// cut only where the image reaches them. Save and restore keep the clip from hiding what is drawn
// next.
void enteteCanvasImage(QPainter &painter, const QImage &image, const QRectF &box, double radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// Centres a square icon in the box, at least 4 px wide: a 14 px icon in a 20x24 box starts 3 px in
// and 5 px down.
void enteteCanvasIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &box, double size)
{
    const int px = std::max(4, qRound(size));
    const QPixmap icon = AppIcons::pixmap(name, color, px);
    painter.drawPixmap(QPointF(box.center().x() - px / 2.0, box.center().y() - px / 2.0), icon);
}

} // namespace

// The closing `rebuild` gives the widget its first boxes and height without waiting for a signal.
EnteteRecuCanvas::EnteteRecuCanvas(EnteteRecuController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_accent(EnteteRecuPalette::zoneFallback())
{
    setObjectName(QStringLiteral("entete_recu_canvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (controller)
        connect(controller, &EnteteRecuController::previewChanged, this, &EnteteRecuCanvas::rebuild);
    rebuild();
}

// The accent changes colours and no measure, so a repaint is enough and the boxes stay valid.
void EnteteRecuCanvas::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

// The classic look stands in whenever the edited style does not apply to the document.
bool EnteteRecuCanvas::isClassic() const
{
    return !m_controller || !m_controller->style().appliesToDocument();
}

// Decoding happens here, once per rebuild, to keep it out of painting. Absent, empty or unreadable
// bytes give a null image, which the drawing code replaces with an icon.
void EnteteRecuCanvas::decodeImages()
{
    auto decode = [](const std::optional<QByteArray> &bytes) {
        return bytes && !bytes->isEmpty() ? QImage::fromData(*bytes) : QImage();
    };
    if (!m_controller)
        return;
    m_logo = decode(m_controller->logoBytes());
    m_banner = decode(m_controller->bannerBytes());
    m_left = decode(m_controller->imgGaucheBytes());
    m_right = decode(m_controller->imgDroiteBytes());
}

// The list must be cleared before `layOut`, which only appends; otherwise boxes of removed zones
// would still take clicks.
void EnteteRecuCanvas::rebuild()
{
    decodeImages();
    m_items.clear();
    const double h = layOut(std::max(1, width()), nullptr, &m_items);
    // Rounded up so that a fractional height does not lose its last row: 151.2 gives 152.
    setFixedHeight(int(std::ceil(h)));
    updateGeometry();
    update();
}

QSize EnteteRecuCanvas::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

int EnteteRecuCanvas::heightForWidth(int width) const
{
    // A pure measure: with neither painter nor list, nothing is drawn or recorded.
    return int(std::ceil(layOut(width, nullptr, nullptr)));
}

void EnteteRecuCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, which moves the boxes as well as the height.
    m_items.clear();
    const double h = layOut(std::max(1, width()), nullptr, &m_items);
    // Setting the height can bring a second resize event. At the same width it computes the same
    // height, so this test ends the chain.
    if (int(std::ceil(h)) != height())
        setFixedHeight(int(std::ceil(h)));
}

void EnteteRecuCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layOut(width(), &painter, nullptr);
}

// Selection happens on release, at the release point. Outside every box the current selection is
// kept.
void EnteteRecuCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QString key = keyAt(event->position());
    if (!key.isEmpty() && m_controller)
        m_controller->select(key);
    QWidget::mouseReleaseEvent(event);
}

// Reading backwards relies on outer boxes being appended before inner ones: a click on a zone is
// also inside "border", and the zone, added later, wins. The classic layout records no box, so the
// key is then empty.
QString EnteteRecuCanvas::keyAt(const QPointF &point) const
{
    // The innermost target takes the tap: the last box holding the point.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (m_items.at(i).box.contains(point))
            return m_items.at(i).key;
    return QString();
}

// Returns the full card height. Everything that affects it is computed outside the `painter`
// tests, and must stay so, or the measured height would differ from the painted one. Above the
// content come 16 of padding, a 24 badge and a gap of 12, that is 52; content of 200 then gives
// 268 with the bottom padding.
double EnteteRecuCanvas::layOut(double width, QPainter *painter, QList<Item> *items) const
{
    const QRectF card(0, 0, width, 0);
    const double inner = width - 2 * kCardPadding;
    const bool classic = isClassic();
    double y = kCardPadding;
    // The badge: a small icon and its text.
    const QFont badgeFont = enteteCanvasFont(11, 600, false, false);
    const QString badgeText = AppTranslations::tr(classic ? QStringLiteral("entete_recu_preview_classic_badge")
                                                          : QStringLiteral("entete_recu_preview_paper"));
    const QFontMetricsF badgeMetrics(badgeFont);
    const double badgeHeight = 24;
    // The 40 added to the text covers the 26 kept for the icon and the 6 at the right, with 8 to
    // spare. On a narrow card the badge stops at the inner width.
    const QRectF badge(kCardPadding, y,
                       std::min(inner, badgeMetrics.horizontalAdvance(badgeText) + 40), badgeHeight);
    y += badgeHeight + 12;
    double contentHeight = 0;
    const QRectF area(kCardPadding, y, inner, 0);
    if (painter) {
        // The card under everything.
        const double total = layOut(width, nullptr, nullptr);
        painter->setPen(QPen(EnteteRecuPalette::hairline(), 1));
        painter->setBrush(EnteteRecuPalette::paper());
        // Half-pixel insets put the 1 px outline on whole pixels, inside the widget.
        painter->drawRoundedRect(QRectF(card.left() + 0.5, 0.5, width - 1, total - 1), 12, 12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(classic ? EnteteRecuPalette::warningFill() : EnteteRecuPalette::tint(m_accent, 0.1));
        painter->drawRoundedRect(badge, 12, 12);
        const QColor badgeColor = classic ? EnteteRecuPalette::warning() : m_accent;
        enteteCanvasIcon(*painter, classic ? QStringLiteral("info") : QStringLiteral("notes"), badgeColor,
                         QRectF(badge.left() + 4, badge.top(), 20, badgeHeight), 14);
        painter->setPen(badgeColor);
        painter->setFont(badgeFont);
        painter->drawText(badge.adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, badgeText);
    }
    // The classic layout gets no list: nothing in it can be selected.
    if (classic)
        contentHeight = layOutClassic(painter, area);
    else
        contentHeight = layOutBuilder(painter, area, items);
    return y + contentHeight + kCardPadding;
}

// Lays out the editable header inside `area`, whose height is ignored, and returns the height
// used. Zones are laid out first, because the row height and the centring need all the column
// heights; only then are boxes marked and texts drawn.
double EnteteRecuCanvas::layOutBuilder(QPainter *painter, const QRectF &area, QList<Item> *items) const
{
    const EnteteRecuStyle &style = m_controller->style();
    const QString selected = m_controller->selectedKey();
    // Records a clickable box and paints its highlight when selected. It must be called before the
    // element's own drawing, since the tint would otherwise cover it.
    auto mark = [&](const QString &key, const QRectF &box) {
        if (items)
            items->append({key, box});
        if (!painter)
            return;
        const bool on = key == selected;
        painter->setPen(QPen(on ? m_accent : QColor(Qt::transparent), 1.5));
        painter->setBrush(on ? EnteteRecuPalette::tint(m_accent, 0.07) : QColor(Qt::transparent));
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    };

    // In image mode the banner is the whole header: the method leaves here with a height of 124,
    // and no frame, zone, slot or footer can be clicked.
    if (style.mode == QLatin1String("image")) {
        // The banner box, in its selection box across the width.
        const QRectF outer(area.left(), area.top(), area.width(), 120 + 4);
        mark(QStringLiteral("banner"), outer);
        const QRectF box = outer.adjusted(4, 2, -4, -2);
        if (painter) {
            painter->setPen(QPen(EnteteRecuPalette::outline(), 1));
            painter->setBrush(EnteteRecuPalette::lightFill());
            painter->drawRoundedRect(box, 8, 8);
            if (!m_banner.isNull()) {
                enteteCanvasImage(*painter, m_banner, box, 8);
            } else {
                enteteCanvasIcon(*painter, QStringLiteral("image"), EnteteRecuPalette::midGrey(),
                                 QRectF(box.left(), box.top(), box.width(), box.height() - 24), 32);
                painter->setPen(EnteteRecuPalette::midGrey());
                painter->setFont(enteteCanvasFont(12, 500, false, false));
                painter->drawText(QRectF(box.left(), box.center().y() + 14, box.width(), 20), Qt::AlignHCenter,
                                  AppTranslations::tr(QStringLiteral("entete_recu_banner_empty")));
            }
        }
        return outer.height();
    }

    const double frameWidth = style.borderEnabled ? style.borderWidth : 0;
    // Content stays 8 px clear of the frame's stroke: a 2 px frame gives a pad of 10. Without a
    // frame there is no pad at all.
    const double pad = style.borderEnabled ? frameWidth + 8 : 0;
    const QRectF inner = area.adjusted(pad, pad, -pad, 0);
    // The canvas selects the frame; measured once its height is known.
    const qsizetype borderIndex = items ? items->size() : 0;
    if (items)
        items->append({QStringLiteral("border"), QRectF()});

    const QList<EnteteRecuFreeLine> left = style.zonesIn(QStringLiteral("left"));
    const QList<EnteteRecuFreeLine> center = style.zonesIn(QStringLiteral("center"));
    const QList<EnteteRecuFreeLine> right = style.zonesIn(QStringLiteral("right"));
    const QList<EnteteRecuFreeLine> full = style.zonesIn(QStringLiteral("full"));

    // The source "none", or an unknown one, gives a null image.
    auto slotImage = [this](const EnteteRecuImageSlot &slot, const QImage &custom) {
        if (slot.source == QLatin1String("logo"))
            return m_logo;
        if (slot.source == QLatin1String("custom"))
            return custom;
        return QImage();
    };
    // A slot's selection box is its size plus 8 across, but only plus 4 in height.
    const double leftSlot = style.leftImage.size + 8;
    const double rightSlot = style.rightImage.size + 8;
    // The side columns are 100 px; on a narrow page they give way so the
    // centre keeps at least a third of the room (no letter-by-letter lines).
    const int sides = int(!left.isEmpty()) + int(!right.isEmpty());
    // What is left for text once the slots and gaps are taken: 8 on each side of the centre, 6
    // before a left column and 8 after a right one. These figures must match the steps of `x` and
    // `rightEdge` below.
    const double room = inner.width() - leftSlot - rightSlot - 16 - (left.isEmpty() ? 0 : 6) - (right.isEmpty() ? 0 : 8);
    // With two side columns and a room of 300, the centre gets 100, just a third, and the sides
    // keep 100. With 270 it would get 70, under 90, so all three share 90 each. With 90 the equal
    // share of 30 is raised to the floor of 40, leaving 10 for the centre.
    const double side = sides == 0 || room - sides * kSideColumn >= room / 3
        ? kSideColumn
        : std::max(40.0, room / (sides + 1));
    double x = inner.left() + leftSlot;
    // These rectangles carry only a left edge and a width; vertical places are worked out later.
    // An absent column keeps a width of 0.
    QRectF leftColumn, rightColumn;
    if (!left.isEmpty()) {
        leftColumn = QRectF(x + 6, 0, side, 0);
        x += 6 + side;
    }
    x += 8;
    double rightEdge = inner.right() - rightSlot - 8;
    if (!right.isEmpty()) {
        rightColumn = QRectF(rightEdge - side, 0, side, 0);
        rightEdge -= side + 8;
    }
    // Fixed slots and the 40 px floor can use up more than the page has, so the centre's width
    // stops at 0.
    const QRectF centerColumn(x, 0, std::max(0.0, rightEdge - x), 0);

    // A zone already laid out, kept so that drawing reuses the layout that gave its height.
    struct Laid
    {
        QString key;
        EnteteCanvasText text;
        QColor color;
    };
    // Returns the column's total height. The 8 off the width and 4 on the height are the margins
    // around each text, and `drawColumn` must use the same ones: 4 at each side, 2 above and
    // below.
    auto layColumn = [](const QList<EnteteRecuFreeLine> &zones, double width, std::vector<Laid> &out) {
        double h = 0;
        for (const EnteteRecuFreeLine &zone : zones) {
            Laid laid;
            laid.key = EnteteRecuController::zoneKey(zone);
            laid.text = enteteCanvasZone(zone, width - 8, &laid.color);
            h += laid.text.height + 4;
            out.push_back(std::move(laid));
        }
        return h;
    };
    std::vector<Laid> leftLaid, centerLaid, rightLaid, fullLaid;
    const double leftHeight = layColumn(left, leftColumn.width(), leftLaid);
    const double centerHeight = layColumn(center, centerColumn.width(), centerLaid);
    const double rightHeight = layColumn(right, rightColumn.width(), rightLaid);
    // The row is as tall as its tallest part. Taking 4 from a slot's width gives its box height: a
    // size of 60 makes 68 across and 64 high.
    const double row = std::max({leftSlot - 4, rightSlot - 4, leftHeight, centerHeight, rightHeight});
    const double top = inner.top();

    // Stacks the boxes from `startY`. The callers centre each side-by-side column in the row: a 40
    // px column in a 64 px row starts 12 px down.
    auto drawColumn = [&](std::vector<Laid> &laid, double columnLeft, double width, double startY) {
        double yy = startY;
        for (Laid &z : laid) {
            const QRectF box(columnLeft, yy, width, z.text.height + 4);
            mark(z.key, box);
            if (painter) {
                painter->setPen(z.color);
                z.text.layout->draw(painter, QPointF(box.left() + 4, box.top() + 2));
            }
            yy += box.height();
        }
    };
    drawColumn(leftLaid, leftColumn.left(), leftColumn.width(), top + (row - leftHeight) / 2);
    drawColumn(centerLaid, centerColumn.left(), centerColumn.width(), top + (row - centerHeight) / 2);
    drawColumn(rightLaid, rightColumn.left(), rightColumn.width(), top + (row - rightHeight) / 2);

    // Insets of 4 and 2 bring the selection box back to a square of the slot's size. The slot is
    // marked whatever its source, so an empty one can still be clicked to choose an image.
    auto drawSlot = [&](const EnteteRecuImageSlot &slot, const QImage &image, const QString &key, double slotLeft) {
        const QRectF outer(slotLeft, top + (row - (slot.size + 4)) / 2, slot.size + 8, slot.size + 4);
        mark(key, outer);
        if (!painter)
            return;
        const QRectF box = outer.adjusted(4, 2, -4, -2);
        painter->setPen(QPen(EnteteRecuPalette::hairline(), 1));
        if (slot.source == QLatin1String("none")) {
            painter->setBrush(EnteteRecuPalette::veryLightFill());
            painter->drawRoundedRect(box, 8, 8);
            enteteCanvasIcon(*painter, QStringLiteral("plus"), EnteteRecuPalette::outline(), box, 0.32 * slot.size);
            return;
        }
        painter->setBrush(EnteteRecuPalette::lightFill());
        painter->drawRoundedRect(box, 8, 8);
        // A source may be set while its image is absent or unreadable; the icon then fills the
        // slot.
        if (!image.isNull())
            enteteCanvasImage(*painter, image, box.adjusted(1, 1, -1, -1), 6);
        else
            enteteCanvasIcon(*painter, QStringLiteral("image"), EnteteRecuPalette::midGrey(), box, 0.4 * slot.size);
    };
    drawSlot(style.leftImage, slotImage(style.leftImage, m_left), QStringLiteral("left_image"), inner.left());
    drawSlot(style.rightImage, slotImage(style.rightImage, m_right), QStringLiteral("right_image"),
             inner.right() - rightSlot);

    double y = top + row;
    // Full-width zones go under the row and need no centring, so they start right at `y`.
    if (!full.isEmpty()) {
        y += 4;
        const double fullHeight = layColumn(full, inner.width(), fullLaid);
        drawColumn(fullLaid, inner.left(), inner.width(), y);
        y += fullHeight;
    }
    y += 6;

    // The footer: a hairline, then its text or the placeholder.
    const bool blankFooter = style.footerText.trimmed().isEmpty();
    const EnteteRecuLineStyle &fs = style.footerStyle;
    // The placeholder takes the footer's own font, case and alignment; only its colour, grey, sets
    // it apart.
    const QString footerText = fs.applyCase(
        blankFooter ? AppTranslations::tr(QStringLiteral("entete_recu_footer_placeholder")) : style.footerText);
    EnteteCanvasText footer = enteteCanvasLayout(footerText,
                                                 enteteCanvasFont(fs.fontSize, fs.bold ? 800 : 400, fs.italic,
                                                                  fs.underline),
                                                 {}, enteteCanvasAlign(fs.align), inner.width() - 8, 0);
    // Beyond the text the box has 8.6 px: 6.6 above it, with the hairline at 2.3, and 2 below.
    const QRectF footerBox(inner.left(), y, inner.width(), footer.height + 4 + 4.6);
    mark(QStringLiteral("footer"), footerBox);
    if (painter) {
        painter->setPen(QPen(EnteteRecuPalette::hairline(), 0.6));
        painter->drawLine(QPointF(footerBox.left() + 4, footerBox.top() + 2.3),
                          QPointF(footerBox.right() - 4, footerBox.top() + 2.3));
        painter->setPen(blankFooter ? EnteteRecuPalette::midGrey()
                                    : parseEnteteHexColor(fs.color).value_or(EnteteRecuPalette::zoneFallback()));
        footer.layout->draw(painter, QPointF(footerBox.left() + 4, footerBox.top() + 6.6));
    }
    // `inner` was not shortened at the bottom, so the lower pad is added here.
    y += footerBox.height() + pad;

    const QRectF canvas(area.left(), area.top(), area.width(), y - area.top());
    if (items)
        (*items)[borderIndex].box = canvas;
    if (painter && style.borderEnabled) {
        const QColor color = parseEnteteHexColor(style.borderColor).value_or(EnteteRecuPalette::frameFallback());
        painter->setPen(QPen(color, frameWidth));
        painter->setBrush(Qt::NoBrush);
        // Qt centres a stroke on its path; moving in by half the width keeps a 3 px frame wholly
        // inside the canvas. It is drawn last, over any highlight it meets.
        painter->drawRoundedRect(canvas.adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2), 4,
                                 4);
    }
    return canvas.height();
}

// Draws the fixed heading: logo at the left, centred lines beside it, then a rule and the title
// across the full width. The first three lines come from the controller's older text holders, not
// from the style's zones.
double EnteteRecuCanvas::layOutClassic(QPainter *painter, const QRectF &area) const
{
    const QRectF logoBox(area.left(), area.top(), 56, 56);
    const double columnLeft = logoBox.right() + 12;
    const double columnWidth = std::max(1.0, area.right() - columnLeft);
    struct ClassicLine
    {
        // Space above the line, added before it is drawn.
        double gap;
        QString text;
        QFont font;
        QColor color;
    };
    auto orDefault = [](const QString &text, const QString &fallback) {
        const QString t = text.trimmed();
        return t.isEmpty() ? fallback : t;
    };
    QList<ClassicLine> lines;
    lines.append({0, orDefault(m_controller->titreController.text(), kClassicTitre),
                  enteteCanvasFont(11, 700, false, false), m_accent});
    lines.append({2, orDefault(m_controller->sousTitreController.text(), kClassicSousTitre),
                  enteteCanvasFont(10, 400, false, false), m_accent});
    if (!m_controller->ligne3Controller.text().trimmed().isEmpty())
        lines.append({2, m_controller->ligne3Controller.text().trimmed(), enteteCanvasFont(10, 400, false, false),
                      m_accent});
    // Upper-casing comes after the fallback, so a missing name shows as "ÉCOLE".
    lines.append({4, orDefault(m_controller->ecoleNom(), QStringLiteral("École")).toUpper(),
                  enteteCanvasFont(15, 800, false, false), m_accent});
    if (!m_controller->ecoleDevise().trimmed().isEmpty())
        lines.append({0, m_controller->ecoleDevise().trimmed(), enteteCanvasFont(11, 400, true, false),
                      EnteteRecuPalette::mottoGrey()});
    double y = area.top();
    for (const ClassicLine &line : lines) {
        y += line.gap;
        EnteteCanvasText laid = enteteCanvasLayout(line.text, line.font, {}, Qt::AlignHCenter, columnWidth, 0);
        if (painter) {
            painter->setPen(line.color);
            laid.layout->draw(painter, QPointF(columnLeft, y));
        }
        y += laid.height;
    }
    // The rule must clear the taller of the two sides: with little text, the 56 px logo sets the
    // height.
    y = std::max(y, logoBox.bottom());
    if (painter) {
        painter->setPen(QPen(EnteteRecuPalette::outline(), 1));
        painter->setBrush(EnteteRecuPalette::lightFill());
        painter->drawRoundedRect(logoBox, 8, 8);
        if (!m_logo.isNull())
            enteteCanvasImage(*painter, m_logo, logoBox.adjusted(2, 2, -2, -2), 6);
        else
            enteteCanvasIcon(*painter, QStringLiteral("school"), EnteteRecuPalette::midGrey(), logoBox, 28);
    }
    y += 10;
    if (painter) {
        painter->setPen(QPen(m_accent, 1.5));
        painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    // Steps over the rule's own 1.5 px, then leaves 8 before the title.
    y += 1.5 + 8;
    EnteteCanvasText title = enteteCanvasLayout(QStringLiteral("RECU DU PAIEMENT"),
                                                enteteCanvasFont(13, 800, false, true), {}, Qt::AlignHCenter,
                                                area.width(), 0);
    if (painter) {
        painter->setPen(EnteteRecuPalette::darkGrey());
        title.layout->draw(painter, QPointF(area.left(), y));
    }
    y += title.height;
    return y - area.top();
}

} // namespace app
