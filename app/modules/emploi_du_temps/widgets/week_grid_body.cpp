/*
 * Paints the week's cells and turns the mouse into calls on the controller: a click edits or adds
 * a course, a long press or a context menu asks to delete one. Painting and actions both find the
 * course through courseAt, which asks the controller each time, so no course is kept here. What is
 * kept is the metrics, the hovered cell and the press in progress. Cells are pairs of day and row
 * counted from 0; cellRect turns them into pixels and cellAt turns pixels back into them.
 */
#include "app/modules/emploi_du_temps/widgets/week_grid_body.h"

#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/constants/timetable_palette.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace app {

WeekGridBody::WeekGridBody(EmploiDuTempsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("emploi_grid_body"));
    // Without tracking, move events come only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this]() {
        if (!m_pressed)
            return;
        // Set before askDelete, so that a release handled while the confirmation is open already
        // counts as the end of a long press and does not open the form.
        m_longPressed = true;
        askDelete(m_pressed->day, m_pressed->row);
    });
    // update has several overloads, so the one without arguments has to be named. The selection
    // matters as well as the courses: cardSubtitle depends on it.
    connect(&controller, &EmploiDuTempsController::coursChanged, this, qOverload<>(&QWidget::update));
    connect(&controller, &EmploiDuTempsController::selectionChanged, this, qOverload<>(&QWidget::update));
    ThemeTokenSource::follow(this, [this]() { update(); });
    // Gives the body a usable size from the start; WeekGrid replaces it with metrics for its own
    // width.
    setMetrics(TimetableMetrics::forWindowWidth(1280));
}

void WeekGridBody::setMetrics(const TimetableMetrics &metrics)
{
    m_metrics = metrics;
    // Rounded up so that a fractional width loses no part of a pixel: 700.5 gives 701.
    const int width = int(std::ceil(metrics.bodyWidth()));
    setFixedSize(width, TimetableMetrics::kHours * metrics.rowHeight + TimetableMetrics::kTrailingSpace);
    update();
}

QRect WeekGridBody::cellRect(int day, int row) const
{
    const double left = day * m_metrics.columnWidth;
    const double right = (day + 1) * m_metrics.columnWidth;
    // The width is the difference of two rounded edges, not a rounded width, so neighbours meet
    // without gap or overlap. With columns of 100.5, day 0 is 101 wide and day 1 starts at 101 and
    // is 100 wide.
    return QRect(int(std::round(left)), row * m_metrics.rowHeight, int(std::round(right)) - int(std::round(left)),
                 m_metrics.rowHeight);
}

std::optional<WeekGridBody::Cell> WeekGridBody::cellAt(const QPoint &point) const
{
    // Negative points are refused first because the conversion to int cuts toward zero: x = -5
    // would otherwise land in day 0. The width test avoids a division by zero.
    if (point.x() < 0 || point.y() < 0 || m_metrics.columnWidth <= 0)
        return std::nullopt;
    const int day = int(point.x() / m_metrics.columnWidth);
    const int row = point.y() / m_metrics.rowHeight;
    // The trailing space under the last row gives a row of kHours or more, so it belongs to no
    // cell.
    if (day >= TimetableMetrics::kDays || row >= TimetableMetrics::kHours)
        return std::nullopt;
    return Cell{day, row};
}

std::optional<Cour> WeekGridBody::courseAt(int day, int row) const
{
    // Keeps both at() calls in range, provided jours() has at least kDays entries and hours() at
    // least kHours. Callers may therefore pass any pair.
    if (day < 0 || day >= TimetableMetrics::kDays || row < 0 || row >= TimetableMetrics::kHours)
        return std::nullopt;
    return m_controller.getCoursAt(EmploiDuTempsController::jours().at(day),
                                   EmploiDuTempsController::hours().at(row));
}

void WeekGridBody::activate(int day, int row)
{
    if (const auto cour = courseAt(day, row)) {
        m_controller.showEditForm(*cour);
        return;
    }
    // courseAt gives nothing both for a free cell and for one outside the grid, so the bounds are
    // tested again before a form is opened.
    if (day < 0 || day >= TimetableMetrics::kDays || row < 0 || row >= TimetableMetrics::kHours)
        return;
    const QStringList &hours = EmploiDuTempsController::hours();
    const QString start = hours.at(row);
    // A new course runs to the next hour in the list. The last hour has none after it, so its
    // start is passed as the end too.
    const QString end = row + 1 < hours.size() ? hours.at(row + 1) : start;
    m_controller.showAddForm(EmploiDuTempsController::jours().at(day), start, end);
}

void WeekGridBody::askDelete(int day, int row)
{
    // Looks the course up at the moment of asking, so a free cell, or one emptied since the press,
    // asks nothing.
    if (const auto cour = courseAt(day, row))
        m_controller.confirmDelete(*cour);
}

QString WeekGridBody::cardTitle(const Cour &cour) const
{
    return cour.matiere && !cour.matiere->nom.isEmpty() ? cour.matiere->nom : QStringLiteral("-");
}

QString WeekGridBody::cardSubtitle(const Cour &cour) const
{
    // With a teacher selected the card names the class, as the teacher would be the same
    // throughout; otherwise it names the teacher.
    if (m_controller.selectedEnseignantId())
        return cour.classe && !cour.classe->nom.isEmpty() ? cour.classe->nom : QStringLiteral("—");
    return cour.enseignantNom();
}

void WeekGridBody::paintCard(QPainter &painter, const QRect &cell, const Cour &cour, bool hovered) const
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const TimetablePalette palette = TimetablePalette::of(cour.matiereId);
    // The inset leaves 6 pixels between neighbouring cards: a cell 100 wide holds a card of 94,
    // and the text below gets 78 of them.
    const QRectF card = QRectF(cell).adjusted(3, 3, -3, -3);
    QPainterPath path;
    path.addRoundedRect(card, tokens.radius.sm, tokens.radius.sm);
    painter.fillPath(path, hovered ? palette.light.darker(106) : palette.light);
    painter.save();
    // The clip makes the 4 pixel stripe follow the card's rounded corners. It is undone before the
    // texts are drawn.
    painter.setClipPath(path);
    painter.fillRect(QRectF(card.left(), card.top(), 4, card.height()), palette.strong);
    painter.restore();

    const QRectF text = card.adjusted(10, 6, -6, -6);
    QFont small = font();
    small.setPixelSize(tokens.type.caption - 1);
    QFont bold = font();
    bold.setPixelSize(tokens.type.caption);
    bold.setBold(true);
    painter.setPen(palette.strong);
    painter.setFont(small);
    const QString start = cour.heureDebut;
    // Measured after setFont, since the metrics are those of the painter's current font. The added
    // space is the gap between the hour and the title.
    const int startWidth = painter.fontMetrics().horizontalAdvance(start + QLatin1Char(' '));
    painter.drawText(QRectF(text.left(), text.top(), startWidth, text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     start);
    painter.setFont(bold);
    const QRectF titleRect(text.left() + startWidth, text.top(), text.width() - startWidth, text.height() / 2);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(cardTitle(cour), Qt::ElideRight, int(titleRect.width())));
    QColor second = palette.strong;
    second.setAlphaF(0.75);
    painter.setPen(second);
    painter.setFont(small);
    const QRectF subtitleRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(cardSubtitle(cour), Qt::ElideRight, int(subtitleRect.width())));
}

void WeekGridBody::paintAddHint(QPainter &painter, const QRect &cell) const
{
    const ThemeTokens &tokens = ThemeTokens::current();
    painter.fillRect(cell.adjusted(1, 0, 0, 0), tokens.surfaceMuted.darker(103));
    QFont small = font();
    small.setPixelSize(tokens.type.caption);
    painter.setFont(small);
    const QString label = t("common_add");
    const int iconSize = 14;
    const int gap = 4;
    const int textWidth = painter.fontMetrics().horizontalAdvance(label);
    const int total = iconSize + gap + textWidth;
    // Centres the icon and the label as one block: with a label 40 wide the total is 58, so the
    // icon starts 29 pixels left of the centre.
    const int x = cell.center().x() - total / 2;
    const int y = cell.center().y() - iconSize / 2;
    painter.drawPixmap(QRect(x, y, iconSize, iconSize),
                       AppIcons::pixmap(QStringLiteral("plus"), tokens.textMuted, iconSize, devicePixelRatioF()));
    painter.setPen(tokens.textMuted);
    painter.drawText(QRect(x + iconSize + gap, cell.top(), textWidth + 2, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     label);
}

// The order is what makes the layers: background, shaded odd rows, cells, then the line at the
// left of each day over its own cells. courseAt runs for each cell at each repaint, hover changes
// included, so the controller's lookup has to stay quick.
void WeekGridBody::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), tokens.surface);
    for (int row = 0; row < TimetableMetrics::kHours; ++row) {
        if (row % 2 == 1)
            painter.fillRect(QRect(0, row * m_metrics.rowHeight, width(), m_metrics.rowHeight), tokens.surfaceMuted);
    }
    for (int day = 0; day < TimetableMetrics::kDays; ++day) {
        for (int row = 0; row < TimetableMetrics::kHours; ++row) {
            const QRect cell = cellRect(day, row);
            const bool hovered = m_hover && m_hover->day == day && m_hover->row == row;
            if (const auto cour = courseAt(day, row))
                paintCard(painter, cell, *cour, hovered);
            else if (hovered)
                paintAddHint(painter, cell);
        }
        painter.setPen(QPen(tokens.border, 1));
        const int x = cellRect(day, 0).left();
        painter.drawLine(x, 0, x, TimetableMetrics::kHours * m_metrics.rowHeight);
    }
}

void WeekGridBody::mouseMoveEvent(QMouseEvent *event)
{
    const auto cell = cellAt(event->position().toPoint());
    // Repaints only when the pointer changes cell, or enters or leaves the cells, not at each
    // pixel it moves.
    if (cell != m_hover) {
        m_hover = cell;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void WeekGridBody::leaveEvent(QEvent *event)
{
    // No move event comes once the pointer is outside, so the last cell would stay highlighted
    // without this.
    if (m_hover) {
        m_hover.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

void WeekGridBody::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The long press acts on the cell stored here, wherever the pointer is when the timer fires.
    // The flag is cleared as it may remain from the previous press.
    m_pressed = cellAt(event->position().toPoint());
    m_longPressed = false;
    // Only a card has something to delete.
    if (m_pressed && courseAt(m_pressed->day, m_pressed->row))
        m_longPress->start();
}

void WeekGridBody::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The timer is stopped first so that a short click cannot turn into a deletion later. The
    // press is copied and cleared before activate, so nothing is left of it while a form opens.
    m_longPress->stop();
    const auto pressed = m_pressed;
    m_pressed.reset();
    if (m_longPressed || !pressed)
        return;
    // Sliding to another cell before letting go cancels the click: pressed on row 3 and released
    // on row 4, nothing opens.
    if (cellAt(event->position().toPoint()) != pressed)
        return;
    activate(pressed->day, pressed->row);
}

void WeekGridBody::contextMenuEvent(QContextMenuEvent *event)
{
    if (const auto cell = cellAt(event->pos()))
        askDelete(cell->day, cell->row);
}

} // namespace app
