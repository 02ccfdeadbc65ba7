/*
 * Shows a captioned field and, when it is clicked, opens a searchable list either in a panel
 * anchored under the field or in a sheet rising from the bottom of the window. Both forms share
 * one list builder and differ in sizes, placement and closing. A pick goes to the caller's
 * callback first and then closes the overlay with the same value. The widget does not store the
 * pick: its value and items are set at construction and copied into each list it opens.
 */
#include "app/widgets/searchable_dropdown.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/bottom_sheet_frame.h"
#include "app/widgets/window_overlay.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

// The arguments are moved into the members, so the body has to read the members. The field's text
// is worked out once here, and a later pick changes neither the stored value nor this label.
SearchableDropdown::SearchableDropdown(QString label, QVariant value, QList<Item> items,
                                       std::function<void(const QVariant &)> onChanged, QString hint,
                                       QString searchHint, SearchableDropdownStyle style, QWidget *parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_value(std::move(value))
    , m_items(std::move(items))
    , m_onChanged(std::move(onChanged))
    , m_hint(std::move(hint))
    , m_searchHint(std::move(searchHint))
    , m_style(style)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(m_label);
    caption->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
    column->addWidget(caption);
    auto *box = new QPushButton();
    m_box = box;
    box->setObjectName(QStringLiteral("searchable_dropdown_box"));
    box->setEnabled(true);
    // With nothing to pick the box takes no taps, without looking disabled.
    box->setAttribute(Qt::WA_TransparentForMouseEvents, m_items.isEmpty());
    // Ignoring the mouse does not stop the keyboard, so an empty field must also refuse focus or
    // Space could still press it.
    box->setFocusPolicy(m_items.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    box->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
        "QPushButton{text-align:left;border:1px solid {borderStrong};border-radius:4px;padding:12px;}")));
    // The button has no text of its own. A label and an icon are laid over it, so the text can
    // stretch while the icon keeps to the right edge.
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 0);
    m_text = new QLabel(displayText());
    m_text->setObjectName(QStringLiteral("searchable_dropdown_text"));
    // Muted only when there is no value at all. A valid value that matches no item also shows the
    // hint, but in the normal colour.
    m_text->setStyleSheet(showsHint() && !m_value.isValid()
                              ? StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};"))
                              : QString());
    row->addWidget(m_text, 1);
    row->addWidget(AppIcons::label(style == SearchableDropdownStyle::dropdown ? QStringLiteral("chevron-down")
                                                                              : QStringLiteral("search"),
                                   QStringLiteral("textMuted"), 18, box));
    // The button's size hint does not count the layout placed inside it, so the height is given
    // here.
    box->setMinimumHeight(44);
    column->addWidget(box);
    connect(box, &QPushButton::clicked, this, &SearchableDropdown::open);
}

QList<SearchableDropdown::Item> SearchableDropdown::filter(const QList<Item> &items, const QString &query)
{
    const QString q = query.trimmed().toLower();
    // A query of spaces only counts as empty and keeps the whole list. Otherwise " Par " becomes
    // "par" and matches both "Paris" and "Le Parc", in their original order.
    if (q.isEmpty())
        return items;
    QList<Item> out;
    for (const Item &item : items) {
        if (item.label.toLower().contains(q))
            out.append(item);
    }
    return out;
}

QRect SearchableDropdown::panelGeometry(const QRect &field, const QSize &window)
{
    // 320 high within 200 … H/2; when H/2 is under 200 the half height wins.
    const int half = window.height() / 2;
    // The branch is needed because std::clamp requires its lower bound not to exceed the upper. A
    // window 900 high gives 320, one 500 high gives 250, and one 360 high gives 180.
    const int height = half < 200 ? half : std::clamp(320, 200, half);
    // Keeps the left edge at least 200 from the window's right side: in a window 800 wide, a field
    // at 700 opens its panel at 600. Below a width of 200 the inner maximum keeps the upper bound
    // at 0.
    const int left = std::clamp(field.x(), 0, std::max(0, window.width() - 200));
    return QRect(left, field.y() + field.height() + 4, field.width(), height);
}

QString SearchableDropdown::styleName(SearchableDropdownStyle style)
{
    // Everything but dropdown gets the sheet's name, so a new style needs its own branch.
    return style == SearchableDropdownStyle::dropdown ? QStringLiteral("SearchableDropdownStyle.dropdown")
                                                      : QStringLiteral("SearchableDropdownStyle.bottomSheet");
}

QString SearchableDropdown::displayText() const
{
    if (!m_value.isValid() || m_items.isEmpty())
        return m_hint;
    for (const Item &item : m_items) {
        // The first match wins when several items carry the same value.
        if (item.value == m_value)
            return item.label;
    }
    return m_hint;
}

bool SearchableDropdown::showsHint() const
{
    return displayText() == m_hint;
}

// Returns a widget without a parent; the caller has to put it into a layout, which then gives it
// an owner. The compact form serves the panel, the roomier one the sheet. What a pick does is left
// entirely to `onPick`.
QWidget *SearchableDropdown::buildSearchList(bool compact, std::function<void(const QVariant &)> onPick)
{
    // Each opening starts from an empty search and a fresh copy of the items.
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *search = new QLineEdit(body);
    search->setObjectName(QStringLiteral("searchable_dropdown_search"));
    search->setPlaceholderText(m_searchHint);
    search->setClearButtonEnabled(false);
    const int iconSize = 20;
    search->addAction(magnifier(iconSize, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    search->setStyleSheet(compact ? StyleSheetBuilder::themed(QStringLiteral(
                              "QLineEdit{border:1px solid {borderStrong};border-radius:4px;padding:8px 10px;}"))
                                  : StyleSheetBuilder::themed(QStringLiteral(
                                      "QLineEdit{border:1px solid {borderStrong};border-radius:4px;padding:12px;}")));
    auto *searchRow = new QVBoxLayout();
    const int inset = compact ? 8 : 12;
    searchRow->setContentsMargins(inset, inset, inset, inset);
    searchRow->addWidget(search);
    column->addLayout(searchRow);

    auto *list = new QListWidget(body);
    list->setObjectName(QStringLiteral("searchable_dropdown_list"));
    list->setFrameShape(QFrame::NoFrame);
    // Compact rows are elided to one line and so share a height, which lets the view measure just
    // one of them. Sheet rows wrap and can differ, so the shortcut must stay off there.
    list->setUniformItemSizes(compact);
    list->setWordWrap(!compact);
    list->setTextElideMode(compact ? Qt::ElideRight : Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int checkSize = compact ? 20 : 22;
    list->setIconSize(QSize(checkSize, checkSize));
    list->setStyleSheet(compact ? QStringLiteral("QListWidget::item{padding:6px 8px;}")
                                : QStringLiteral("QListWidget::item{padding:12px 16px;}"));
    column->addWidget(list, 1);
    auto *empty = new QLabel(QStringLiteral("Aucun résultat"), body);
    empty->setObjectName(QStringLiteral("searchable_dropdown_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(
        compact ? StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:13px;padding:16px;"))
                : StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};padding:24px;")));
    column->addWidget(empty, 1);

    const QIcon check = checkMark(checkSize, palette().color(QPalette::Highlight));
    // The handler below captures copies, not this widget, so typing in an open list does not
    // depend on the dropdown's members.
    const QList<Item> items = m_items;
    const QVariant value = m_value;
    const auto fill = [items, value, list, empty, check](const QString &query) {
        // Each change of the query deletes the rows and builds them again, so no pointer to a row
        // may be kept between searches.
        list->clear();
        const QList<Item> shown = filter(items, query);
        for (const Item &item : shown) {
            auto *row = new QListWidgetItem(item.label);
            // The value travels with its row, so a pick stays right however the list is filtered.
            row->setData(Qt::UserRole, item.value);
            if (item.value == value) {
                row->setIcon(check);
                row->setSelected(true);
            }
            list->addItem(row);
        }
        // Exactly one of the list and the notice is visible, and that one takes the space under
        // the search box.
        list->setVisible(!shown.isEmpty());
        empty->setVisible(shown.isEmpty());
    };
    // The first fill is called by hand, because the search box starts empty and sends no change
    // signal.
    fill(QString());
    // With the body as context, the connection ends when the body is destroyed, so the captured
    // list and notice are not used after it.
    connect(search, &QLineEdit::textChanged, body, fill);
    connect(list, &QListWidget::itemClicked, body,
            [onPick](QListWidgetItem *row) { onPick(row->data(Qt::UserRole)); });
    return body;
}

QIcon SearchableDropdown::checkMark(int size, const QColor &color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but is never thinner than 2: size 22 gives about 2.4, size 18
    // exactly 2.
    QPen pen(color, std::max(2.0, size / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const double s = size;
    // The points are fractions of the size, so the mark scales. At size 20 it runs from (4, 10.4)
    // down to (8.4, 14.4) and up to (16, 6).
    p.drawPolyline(QPolygonF{QPointF(s * 0.2, s * 0.52), QPointF(s * 0.42, s * 0.72), QPointF(s * 0.8, s * 0.3)});
    return QIcon(pixmap);
}

QIcon SearchableDropdown::magnifier(int size, const QColor &color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.5, size / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double s = size;
    // At size 20 the lens spans 3 to 13 on both axes. The handle starts at 11.6, just about on the
    // rim, and ends at 17.
    p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.5, s * 0.5));
    p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.85, s * 0.85));
    return QIcon(pixmap);
}

void SearchableDropdown::open()
{
    // This method is public, so it needs its own check besides the field ignoring clicks.
    if (m_items.isEmpty())
        return;
    if (m_style == SearchableDropdownStyle::dropdown)
        showDropdownMenu();
    else
        showSearchSheet();
}

void SearchableDropdown::showDropdownMenu()
{
    // Not laid out yet: there is nothing to anchor the panel to.
    QWidget *win = window();
    if (!m_box || !isVisible() || m_box->size().isEmpty() || !win)
        return;
    // The field's place is converted to window coordinates, because the panel is positioned within
    // an overlay on that window.
    const QRect field(m_box->mapTo(win, QPoint(0, 0)), m_box->size());
    const QRect g = panelGeometry(field, win->size());

    // A transparent layer over the whole window: a tap anywhere outside the
    // panel only closes it.
    auto *overlay = new WindowOverlay(win, WindowOverlay::Kind::Panel, Qt::transparent, true);
    overlay->setObjectName(QStringLiteral("searchable_dropdown_overlay"));
    auto *panel = new QFrame(overlay);
    panel->setObjectName(QStringLiteral("searchable_dropdown_panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps this background and radius off the child widgets:
    // labels and list views are QFrames too and would match a plain QFrame rule.
    panel->setStyleSheet(QStringLiteral("QFrame#searchable_dropdown_panel{background:%1;border-radius:8px;}")
                             .arg(palette().color(QPalette::Base).name()));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 80));
    panel->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 8);
    // The callback may destroy the window and the overlay with it, so the overlay is held through
    // a guarded pointer and tested again afterwards. The callback is copied for the same reason:
    // it must outlive this dropdown while it runs.
    QPointer<WindowOverlay> guard(overlay);
    const auto onChanged = m_onChanged;
    column->addWidget(buildSearchList(true, [guard, onChanged](const QVariant &v) {
        if (onChanged)
            onChanged(v);
        if (guard)
            guard->closeWith(v);
    }));
    // Exactly this place and size, kept when the window is resized.
    panel->setGeometry(g);
    overlay->show();
    panel->show();
    // Found by the object name given in buildSearchList(); renaming it there alone would silently
    // lose the initial focus.
    if (auto *search = panel->findChild<QLineEdit *>(QStringLiteral("searchable_dropdown_search")))
        search->setFocus();
}

// Unlike the panel, the sheet is not anchored to the field, so it needs a window but no laid-out
// box.
void SearchableDropdown::showSearchSheet()
{
    QWidget *win = window();
    if (!win)
        return;
    // Half the window height at opening, which stays the upper limit while the sheet is open.
    const int sheetHeight = int(win->height() * 0.5);
    auto *overlay = new WindowOverlay(win, WindowOverlay::Kind::Sheet, QColor::fromRgba(0x8A000000), true);
    overlay->setObjectName(QStringLiteral("searchable_dropdown_overlay"));
    auto *sheet = new BottomSheetFrame(overlay);
    sheet->setObjectName(QStringLiteral("searchable_dropdown_sheet"));
    sheet->setStyleSheet(QStringLiteral("#searchable_dropdown_sheet{background:%1;border-top-left-radius:16px;"
                                        "border-top-right-radius:16px;}")
                             .arg(palette().color(QPalette::Base).name()));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 8, 0, 0);
    QPointer<WindowOverlay> guard(overlay);
    const auto onChanged = m_onChanged;
    // Same order as in the panel: report the value, then close if the overlay still exists.
    column->addWidget(buildSearchList(false, [guard, onChanged](const QVariant &v) {
        if (onChanged)
            onChanged(v);
        if (guard)
            guard->closeWith(v);
    }));
    // Dismissing the sheet closes without a value, and the change callback is not called.
    connect(sheet, &BottomSheetFrame::dismissed, overlay, [guard]() {
        if (guard)
            guard->closeWith();
    });
    // The sheet rises from the bottom edge.
    auto *rise = new AnimationController(250, sheet);
    // In a window 800 high, the sheet is 400 high. At animation value 0 it is shifted down by 400,
    // so its top lies at 800, just out of sight; at 1 its top is at 400. Shrinking the window to
    // 600 cuts the sheet to 300, while enlarging it leaves 400.
    const auto place = [sheet, sheetHeight, rise](const QSize &size) {
        static const QEasingCurve curve(QEasingCurve::OutCubic);
        const int h = std::min(sheetHeight, size.height() / 2);
        const int hidden = qRound(h * (1.0 - curve.valueForProgress(rise->value())));
        sheet->setGeometry(0, size.height() - h + hidden, size.width(), h);
    };
    // The overlay and the animation use the same function, so the position follows from window
    // size and progress whichever of them calls it.
    overlay->setPlacement(place);
    // The window is not owned here, so each animation step checks that it still exists before
    // reading its size.
    QPointer<QWidget> win2(win);
    connect(rise, &AnimationController::valueChanged, sheet, [place, win2]() {
        if (win2)
            place(win2->size());
    });
    rise->forward();
    overlay->show();
    sheet->show();
    if (auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("searchable_dropdown_search")))
        search->setFocus();
}

} // namespace app
