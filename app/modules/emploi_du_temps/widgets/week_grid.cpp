/*
 * Lays out the frame around WeekGridBody and keeps the day names, the hours and the cells in step.
 * The cells sit in a sideways scroll area, itself inside an up and down one that also holds the
 * hours; the day names stand outside both and are moved by hand. Sizes flow one way: the grid's
 * width gives the metrics, applyMetrics hands them to the cells, then measures them to size the
 * scroll area and the day row. The constructor, each resize and each show go through it.
 */
#include "app/modules/emploi_du_temps/widgets/week_grid.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/modules/emploi_du_temps/widgets/week_grid_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

WeekGrid::WeekGrid(EmploiDuTempsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("emploi_grid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(0);
    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("emploi_grid_corner"));
    top->addWidget(m_corner);
    m_dayBand = new QWidget(this);
    m_dayBand->setObjectName(QStringLiteral("emploi_grid_day_band"));
    // The row has no layout: applyMetrics places it and its labels by hand inside the band. As a
    // child of the band it is clipped there, so names scrolled to the left vanish at the corner
    // instead of covering it.
    m_dayRow = new QWidget(m_dayBand);
    m_dayRow->setObjectName(QStringLiteral("emploi_grid_day_row"));
    for (const QString &jour : EmploiDuTempsController::jours()) {
        auto *label = new QLabel(m_dayRow);
        label->setObjectName(QStringLiteral("emploi_grid_day"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Keeps the full name, since the text may be cut to its short form; applyMetrics reads it
        // back to choose between the two.
        label->setProperty("jour", jour);
        m_dayLabels << label;
    }
    top->addWidget(m_dayBand, 1);
    column->addLayout(top);

    // Holding the hours and the cells in one content widget makes them move together up and down.
    // The corner and the day band are outside it, so they stay in view.
    m_vertical = new QScrollArea(this);
    m_vertical->setObjectName(QStringLiteral("emploi_grid_vertical"));
    m_vertical->setFrameShape(QFrame::NoFrame);
    m_vertical->setWidgetResizable(true);
    m_vertical->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_vertical);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_gutter = new QWidget(content);
    m_gutter->setObjectName(QStringLiteral("emploi_grid_gutter"));
    auto *hours = new QVBoxLayout(m_gutter);
    // The bottom margin equals the trailing space WeekGridBody adds under its last row, so both
    // columns end at the same height.
    hours->setContentsMargins(0, 0, 6, TimetableMetrics::kTrailingSpace);
    hours->setSpacing(0);
    for (const QString &hour : EmploiDuTempsController::hours()) {
        auto *label = new QLabel(hour, m_gutter);
        label->setObjectName(QStringLiteral("emploi_grid_hour"));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Set once here and not touched by applyMetrics: the hours line up with the cells as long
        // as the metrics' rowHeight equals kRowHeight.
        label->setFixedHeight(TimetableMetrics::kRowHeight);
        hours->addWidget(label);
        m_hourLabels << label;
    }
    row->addWidget(m_gutter, 0, Qt::AlignTop);
    m_horizontal = new QScrollArea(content);
    m_horizontal->setObjectName(QStringLiteral("emploi_grid_horizontal"));
    m_horizontal->setFrameShape(QFrame::NoFrame);
    m_horizontal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_horizontal->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The inner area is left non-resizable, so the body keeps the fixed size setMetrics gives it
    // and the area scrolls when that is wider than the view.
    m_body = new WeekGridBody(controller, m_horizontal);
    m_horizontal->setWidget(m_body);
    row->addWidget(m_horizontal, 1, Qt::AlignTop);
    m_vertical->setWidget(content);
    column->addWidget(m_vertical, 1);

    // The day names follow the cells sideways.
    connect(m_horizontal->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_dayRow->move(-value, 0); });
    applyMetrics();
    // The one place that calls applyStyle, so the style sheet depends on this subscription.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QString WeekGrid::shortJour(const QString &jour)
{
    static const QStringList longNames{QStringLiteral("lundi"),    QStringLiteral("mardi"),  QStringLiteral("mercredi"),
                                       QStringLiteral("jeudi"),    QStringLiteral("vendredi"), QStringLiteral("samedi"),
                                       QStringLiteral("dimanche")};
    static const QStringList shortNames{QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                                        QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam"),
                                        QStringLiteral("Dim")};
    // The two lists are matched by position, so they must keep the same order and length:
    // "Mercredi" is found at 2 and gives "Mer".
    const qsizetype at = longNames.indexOf(jour.toLower());
    if (at >= 0)
        return shortNames.at(at);
    return jour.left(3);
}

QScrollBar *WeekGrid::horizontalBar() const
{
    return m_horizontal->horizontalScrollBar();
}

void WeekGrid::scrollToStart()
{
    // A change of value here also runs the valueChanged connection, which brings the day names
    // back with the cells.
    m_horizontal->horizontalScrollBar()->setValue(0);
    m_vertical->verticalScrollBar()->setValue(0);
}

void WeekGrid::applyMetrics()
{
    // The width the grid is given: the window's when it fills it, less
    // beside the menu, so the seven days fit where there is room for them.
    m_metrics = TimetableMetrics::forWindowWidth(width());
    m_corner->setFixedSize(m_metrics.gutterWidth, m_metrics.dayHeaderHeight);
    m_dayBand->setFixedHeight(m_metrics.dayHeaderHeight);
    m_gutter->setFixedWidth(m_metrics.gutterWidth);
    m_body->setMetrics(m_metrics);
    // The inner area has no vertical bar, so it must be as tall as the whole body, plus the
    // horizontal bar when that one shows; otherwise the last rows would be out of reach. It is
    // read after setMetrics, which sets the body's height.
    m_horizontal->setFixedHeight(m_body->height() + (m_horizontal->horizontalScrollBar()->isVisible()
                                                         ? m_horizontal->horizontalScrollBar()->height()
                                                         : 0));
    const int rowWidth = int(std::ceil(m_metrics.bodyWidth()));
    // Starts from the current scroll value, since a plain 0 would set the names back to Monday
    // while the cells stay scrolled.
    m_dayRow->setGeometry(-m_horizontal->horizontalScrollBar()->value(), 0, rowWidth, m_metrics.dayHeaderHeight);
    for (int i = 0; i < m_dayLabels.size(); ++i) {
        QLabel *label = m_dayLabels.at(i);
        const QString jour = label->property("jour").toString();
        // Rounds both edges as WeekGridBody::cellRect does, so each name covers its column
        // exactly. With columns of 100.5, the first runs from 0 to 101 and the second from 101 to
        // 201, with no gap between them.
        const int left = int(std::round(i * m_metrics.columnWidth));
        const int right = int(std::round((i + 1) * m_metrics.columnWidth));
        label->setGeometry(left, 0, right - left, m_metrics.dayHeaderHeight);
        label->setText(m_metrics.compact ? shortJour(jour) : jour);
        label->setWordWrap(!m_metrics.compact);
    }
}

void WeekGrid::applyStyle()
{
    // The selectors match the object names given in the constructor; renaming one there drops its
    // style without an error.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#emploi_grid_day_band, #emploi_grid_corner"),
                            QStringLiteral("background:{surface};border-bottom:1px solid {border};"))
                      .rule(QStringLiteral("#emploi_grid_day"),
                            QStringLiteral("color:{textPrimary};font-weight:600;font-size:{type.small};"
                                           "border-left:1px solid {border};"))
                      .rule(QStringLiteral("#emploi_grid_hour"),
                            QStringLiteral("color:{textSecondary};font-size:{type.caption};padding-top:2px;"))
                      .rule(QStringLiteral("#emploi_grid_gutter, #emploi_grid_vertical, #emploi_grid_vertical > QWidget > QWidget"),
                            QStringLiteral("background:{surface};"))
                      .build());
}

void WeekGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyMetrics();
}

void WeekGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Repeated on show because a scroll bar does not count as visible before its window is shown,
    // and the inner area's height depends on it.
    applyMetrics();
}

} // namespace app
