/*
 * Shows one page of enrolments as a table made of plain widgets: a coloured header, a body of row
 * frames and a paging footer. setItems stores the width mode and the rights, then rebuilds the
 * body, and the header too when the mode changes; setPaging fills the footer separately. Clicks
 * leave as signals carrying the row's position in the list last given to setItems, and the arrows
 * only ask for a page, so the owner does the loading. The header and the rows are separate layouts
 * that line up only because they use the same widths, stretches and margins.
 */
#include "app/modules/inscriptions/views/inscription_list_table.h"

#include "app/core/constants/inscription_list_metrics.h"
#include "app/core/constants/inscription_palette.h"
#include "app/modules/inscriptions/views/inscription_avatar.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolButton>

namespace app {

namespace {

// Makes a coloured pill: text in the full colour on the same colour at 12% opacity.
QLabel *inscriptionTableTag(const QString &text, const QColor &color, bool mono, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QColor fill = color;
    fill.setAlphaF(0.12);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px;"
                                        " font-weight: 600; %3 }")
                             .arg(fill.name(QColor::HexArgb), color.name(),
                                  mono ? QStringLiteral("font-family: monospace;") : QString()));
    label->setAlignment(Qt::AlignCenter);
    // Maximum stops the pill from growing beyond its text when the column is wider.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

// The wrapper takes the column's full share of the width while the stretch keeps the content at
// its own size on the left. Without it the pill itself would be the column's item.
QWidget *inscriptionTableCell(QWidget *content, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 4, 0);
    row->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    return cell;
}

QString inscriptionTableOrNa(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

} // namespace

InscriptionListTable::InscriptionListTable(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("inscriptions_table"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("inscriptions_table_header"));
    m_column->addWidget(m_header);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("inscriptions_table_body"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    m_column->addWidget(m_body);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("inscriptions_table_footer"));
    // placeFooter casts this layout to QBoxLayout and turns its direction, so it has to remain a
    // box layout.
    auto *footerLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_footer);
    footerLayout->setSpacing(8);
    auto *info = new QWidget(m_footer);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->addWidget(AppIcons::label(QStringLiteral("info"), QStringLiteral("textMuted"), 16, info));
    m_range = new QLabel(info);
    m_range->setObjectName(QStringLiteral("inscriptions_table_range"));
    infoRow->addWidget(m_range, 1);
    footerLayout->addWidget(info, 1);
    m_controls = new QWidget(m_footer);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    m_previous = new QToolButton(m_controls);
    m_previous->setObjectName(QStringLiteral("inscriptions_table_previous"));
    AppIcons::setButtonIcon(m_previous, QStringLiteral("chevron-left"), QStringLiteral("primary"), 18);
    m_pageText = new QLabel(m_controls);
    m_pageText->setObjectName(QStringLiteral("inscriptions_table_page"));
    m_pageText->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_next = new QToolButton(m_controls);
    m_next->setObjectName(QStringLiteral("inscriptions_table_next"));
    AppIcons::setButtonIcon(m_next, QStringLiteral("chevron-right"), QStringLiteral("primary"), 18);
    controls->addWidget(m_previous);
    controls->addWidget(m_pageText);
    controls->addWidget(m_next);
    footerLayout->addWidget(m_controls, 0, Qt::AlignRight);
    m_column->addWidget(m_footer);
    // The arrows are passed on as they are. The page text changes only when the owner calls
    // setPaging.
    connect(m_previous, &QToolButton::clicked, this, &InscriptionListTable::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &InscriptionListTable::nextRequested);

    // The rules name the objects by id, so the white background and the rounded corners do not
    // spread to the child widgets.
    setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_table { background: white; border-radius: 16px; }"
                                 "#inscriptions_table_footer { background: {footer}; border-top: 1px solid {border};"
                                 " border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }")));
    // Starts as page 1 of 1 with no rows, which shows a range of 0 to 0 and disables both arrows
    // until real figures arrive.
    setPaging(1, 1, 0);
    rebuildHeader();
}

void InscriptionListTable::rebuildHeader()
{
    // A widget accepts one layout only, so the old one must go before the new one is made.
    // Deleting a layout leaves its widgets alive, hence the separate deletion of the children.
    delete m_header->layout();
    // Only direct children are listed, because each deletes its own children; listing those as
    // well would delete them twice.
    qDeleteAll(m_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(m_wide ? 20 : 16, m_wide ? 14 : 12, m_wide ? 20 : 16, m_wide ? 14 : 12);
    row->setSpacing(0);
    const auto title = [this](const QString &text) {
        auto *label = new QLabel(text.toUpper(), m_header);
        label->setStyleSheet(QStringLiteral("color: white; font-size: 11px; font-weight: 700; letter-spacing: 1px;"));
        return label;
    };
    auto *number = title(QStringLiteral("#"));
    // Every fixed width, stretch and margin in this header is repeated in buildRow, and a change
    // in one place needs the same change in the other. In narrow mode the fixed parts take 40 + 46
    // + 80 + 150 plus 32 of margins, 348 in all. A table 800 wide then shares 452 over 9 stretch
    // parts: about 151 for the student and 100 for each of the three other columns, as far as
    // their contents allow.
    number->setFixedWidth(m_wide ? 50 : 40);
    row->addWidget(number);
    // An empty widget holds the place of the avatar column, which has no title.
    auto *avatar = new QWidget(m_header);
    avatar->setFixedWidth(m_wide ? 56 : 46);
    row->addWidget(avatar);
    row->addWidget(title(t("inscriptions_student")), 3);
    row->addWidget(title(t("inscriptions_matricule")), 2);
    row->addWidget(title(t("inscriptions_classe")), 2);
    row->addWidget(title(t("inscriptions_groupe")), 2);
    if (m_wide)
        row->addWidget(title(t("inscriptions_section")), 2);
    auto *date = title(t("inscriptions_date"));
    date->setFixedWidth(m_wide ? 100 : 80);
    row->addWidget(date);
    auto *actions = title(t("common_actions"));
    actions->setAlignment(Qt::AlignCenter);
    actions->setFixedWidth(m_wide ? 190 : 150);
    row->addWidget(actions);
    const QColor accent = InscriptionListRules::themeColor();
    m_header->setStyleSheet(QStringLiteral("#inscriptions_table_header { background: %1; border-top-left-radius: 16px;"
                                           " border-top-right-radius: 16px; }")
                                .arg(accent.name()));
    m_header->setAttribute(Qt::WA_StyledBackground, true);
}

// Replaces the whole body; rows are not updated in place. The footer is left alone, so a new page
// also needs a call to setPaging.
void InscriptionListTable::setItems(const QVariantList &items, bool wide, const Rights &rights)
{
    // Compared before m_wide is overwritten, since afterwards the change could no longer be seen.
    const bool headerChanges = wide != m_wide || m_header->layout() == nullptr;
    // Both members must be set before any building, because rebuildHeader and buildRow read them
    // instead of taking parameters.
    m_wide = wide;
    m_rights = rights;
    if (headerChanges)
        rebuildHeader();
    // The rows are destroyed at once, and Qt takes a destroyed widget out of its layout. A pointer
    // to a row kept from an earlier call is dead from here on.
    qDeleteAll(m_rows);
    m_rows.clear();
    // Clears what m_rows does not track, namely the empty view of an earlier call. takeAt hands
    // over the layout item, so it is deleted here, while its widget waits for the event loop.
    while (QLayoutItem *item = m_bodyColumn->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (items.isEmpty()) {
        auto *empty = new QWidget(m_body);
        empty->setObjectName(QStringLiteral("inscriptions_table_empty"));
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 60, 0, 60);
        column->addWidget(AppIcons::label(QStringLiteral("user-plus"), QStringLiteral("textMuted"), 56, empty), 0,
                          Qt::AlignHCenter);
        auto *text = new QLabel(t("inscriptions_no_inscriptions"), empty);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        m_bodyColumn->addWidget(empty);
        // The empty view is not added to m_rows, so it never counts as a row.
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        QFrame *row = buildRow(items.at(i).toMap(), i);
        m_rows << row;
        m_bodyColumn->addWidget(row);
    }
}

// Builds one row for the current m_wide and m_rights. `index` is the zero-based position in the
// list given to setItems; it travels with the click of the row and of its buttons, so the receiver
// must look it up in that same list.
QFrame *InscriptionListTable::buildRow(const QVariantMap &item, int index)
{
    auto *frame = new QFrame(m_body);
    frame->setObjectName(QStringLiteral("inscriptions_table_row"));
    // Read back by eventFilter, which sees only the frame and has no other way to know which row
    // it is.
    frame->setProperty("rowIndex", index);
    frame->setCursor(Qt::PointingHandCursor);
    frame->installEventFilter(this);
    // Makes Qt repaint the frame when the pointer enters or leaves, which the :hover rule below
    // relies on.
    frame->setAttribute(Qt::WA_Hover, true);
    const QColor accent = InscriptionListRules::themeColor();
    QColor tint = accent;
    tint.setAlphaF(0.03);
    frame->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_table_row { background: %1; border-bottom: 1px solid {line}; }"
                                        "#inscriptions_table_row:hover { background: %2; }")
                             .arg(index % 2 ? tint.name(QColor::HexArgb) : QStringLiteral("white"),
                                  tint.name(QColor::HexArgb))));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(m_wide ? 20 : 16, m_wide ? 14 : 12, m_wide ? 20 : 16, m_wide ? 14 : 12);
    row->setSpacing(0);

    const QVariantMap eleve = InscriptionListRules::mapAt(item, QStringLiteral("eleve"));
    const QVariantMap parent = InscriptionListRules::mapAt(item, QStringLiteral("parent"));
    const QString name = InscriptionListRules::fullName(eleve);

    // Counts from the start of the given list, so the numbers begin at 1 again with each call of
    // setItems.
    auto *number = new QLabel(QString::number(index + 1), frame);
    number->setObjectName(QStringLiteral("inscriptions_row_number"));
    number->setFixedWidth(m_wide ? 50 : 40);
    row->addWidget(number);
    auto *avatarBox = new QWidget(frame);
    avatarBox->setFixedWidth(m_wide ? 56 : 46);
    auto *avatarRow = new QHBoxLayout(avatarBox);
    avatarRow->setContentsMargins(0, 0, 0, 0);
    // Uses the raw name and not the label's fallback, so a student without a name gets "?" here
    // beside the no-name text.
    avatarRow->addWidget(new InscriptionAvatar(InscriptionListRules::avatarInitial(name),
                                               InscriptionListRules::avatarColor(name), m_wide ? 40 : 34, std::nullopt,
                                               avatarBox),
                         0, Qt::AlignLeft);
    row->addWidget(avatarBox);

    auto *student = new QWidget(frame);
    auto *studentColumn = new QVBoxLayout(student);
    studentColumn->setContentsMargins(0, 0, 8, 0);
    studentColumn->setSpacing(0);
    auto *nameLabel = new QLabel(name.isEmpty() ? t("inscriptions_no_name") : name, student);
    nameLabel->setObjectName(QStringLiteral("inscriptions_row_name"));
    nameLabel->setWordWrap(true);
    nameLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    studentColumn->addWidget(nameLabel);
    const int small = m_wide ? 11 : 10;
    const std::optional<QString> parentName = InscriptionListRules::parentName(parent);
    const std::optional<QString> parentPhone = InscriptionListRules::parentPhone(parent, eleve);
    // Adds one small line with an icon under the name. Lines appear in the order of the calls, and
    // a missing parent name or phone leaves no gap because its call is skipped.
    const auto parentLine = [&](const QString &icon, const QString &text, const QString &objectName, bool italic) {
        auto *line = new QWidget(student);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 2, 0, 0);
        lineRow->setSpacing(4);
        lineRow->addWidget(AppIcons::label(icon, QStringLiteral("textMuted"), small + 1, line));
        auto *label = new QLabel(text, line);
        label->setObjectName(objectName);
        label->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {muted}; font-size: %1px; %2")
                                 .arg(small)
                                 .arg(italic ? QStringLiteral("font-style: italic;") : QString())));
        lineRow->addWidget(label, 1);
        studentColumn->addWidget(line);
    };
    if (parentName)
        parentLine(QStringLiteral("user"), *parentName, QStringLiteral("inscriptions_row_parent"), true);
    if (parentPhone)
        parentLine(QStringLiteral("phone"), *parentPhone, QStringLiteral("inscriptions_row_phone"), false);
    row->addWidget(student, 3);

    // Read straight from the student's map, so the null test is made here; the class and group
    // texts below get theirs inside textAt.
    const QVariant matricule = eleve.value(QStringLiteral("matricule"));
    row->addWidget(inscriptionTableCell(inscriptionTableTag(inscriptionTableOrNa(matricule.isNull() ? QString() : matricule.toString()),
                                           InscriptionPalette::orange(), true, frame),
                             frame),
                   2);
    row->addWidget(inscriptionTableCell(inscriptionTableTag(inscriptionTableOrNa(InscriptionListRules::textAt(item, QStringLiteral("classe"),
                                                                             QStringLiteral("nom"))),
                                           InscriptionPalette::teal(), false, frame),
                             frame),
                   2);
    row->addWidget(inscriptionTableCell(inscriptionTableTag(inscriptionTableOrNa(InscriptionListRules::textAt(item, QStringLiteral("groupe"),
                                                                             QStringLiteral("nom"))),
                                           InscriptionPalette::orange(), false, frame),
                             frame),
                   2);
    // Must appear under the same condition as the section title in rebuildHeader, or the columns
    // after it would shift against their titles.
    if (m_wide) {
        const QString cycle = InscriptionListRules::cycleLabel(item);
        auto *cycleLabel = new QLabel(cycle.isEmpty() ? QStringLiteral("-") : cycle, frame);
        cycleLabel->setObjectName(QStringLiteral("inscriptions_row_cycle"));
        row->addWidget(cycleLabel, 2);
    }
    const QVariant created = item.value(QStringLiteral("created_at"));
    // A missing date shows a dash, while a date that cannot be read is shown as it was written,
    // because formatDateTime returns such text unchanged.
    auto *date = new QLabel(created.isNull() || !created.isValid()
                                ? QStringLiteral("-")
                                : InscriptionListRules::formatDateTime(created.toString()),
                            frame);
    date->setObjectName(QStringLiteral("inscriptions_row_date"));
    date->setStyleSheet(QStringLiteral("font-family: monospace;"));
    date->setFixedWidth(m_wide ? 100 : 80);
    row->addWidget(date);

    auto *actions = new QWidget(frame);
    actions->setFixedWidth(m_wide ? 190 : 150);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    // This stretch and the one after the buttons centre the group under its centred title, however
    // many buttons the rights allow.
    actionRow->addStretch(1);
    // Four buttons fit the fixed column in both modes: 4 x 28 with three gaps of 4 take 124 of
    // 150, and 4 x 32 with the same gaps take 140 of 190.
    const int side = m_wide ? 32 : 28;
    // `signal` is a pointer to one of the table's signals taking a row index, so a single helper
    // can wire up every action.
    const auto button = [&](const QString &name, const QString &icon, const QString &tip, const QColor &color,
                            void (InscriptionListTable::*signal)(int)) {
        auto *b = new QToolButton(actions);
        b->setObjectName(name);
        b->setFixedSize(side, side);
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(AppIcons::icon(icon, color, m_wide ? 16 : 14));
        QColor fill = color;
        fill.setAlphaF(0.1);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                             .arg(fill.name(QColor::HexArgb)));
        // The slot runs long after buildRow has returned, so it copies `signal` and `index`;
        // capturing them by reference would leave it reading dead variables.
        connect(b, &QToolButton::clicked, this, [this, signal, index]() { Q_EMIT(this->*signal)(index); });
        actionRow->addWidget(b);
    };
    if (m_rights.afficher) {
        button(QStringLiteral("inscriptions_row_details"), QStringLiteral("eye"), t("inscriptions_view_details"),
               InscriptionPalette::blue(), &InscriptionListTable::detailsRequested);
    } else {
        // The other buttons keep their places.
        auto *spacer = new QWidget(actions);
        spacer->setObjectName(QStringLiteral("inscriptions_row_details_placeholder"));
        spacer->setFixedSize(28, 28);
        actionRow->addWidget(spacer);
    }
    if (m_rights.imprimer)
        button(QStringLiteral("inscriptions_row_receipt"), QStringLiteral("notes"), t("inscriptions_print_receipt"),
               InscriptionPalette::teal(), &InscriptionListTable::receiptRequested);
    // One right brings two actions here: changing the matricule and editing the enrolment.
    if (m_rights.modifier) {
        button(QStringLiteral("inscriptions_row_matricule"), QStringLiteral("hash"), t("eleve_matricule_edit_action"),
               InscriptionPalette::violet(), &InscriptionListTable::matriculeRequested);
        button(QStringLiteral("inscriptions_row_edit"), QStringLiteral("edit"), t("inscription_edit_action"),
               InscriptionPalette::orange(), &InscriptionListTable::editRequested);
    }
    actionRow->addStretch(1);
    row->addWidget(actions);
    return frame;
}

// `page` counts from 1. The range is worked out with the default page size of pageRange, so `page`
// and `total` must come from a list paged by that size.
void InscriptionListTable::setPaging(int page, int lastPage, int total)
{
    const auto range = InscriptionListRules::pageRange(page, total);
    m_range->setText(AppTranslations::trParams(QStringLiteral("inscriptions_pagination_range"),
                                               {{QStringLiteral("from"), QString::number(range.first)},
                                                {QStringLiteral("to"), QString::number(range.second)},
                                                {QStringLiteral("total"), QString::number(total)}}));
    // The size follows m_wide as the last setItems left it, so call setItems first when the mode
    // changes.
    m_range->setStyleSheet(QStringLiteral("font-size: %1px;").arg(m_wide ? 13 : 12));
    m_pageText->setText(QStringLiteral("%1 / %2").arg(page).arg(lastPage));
    // On page 1 of 3 only the next arrow works, on page 2 both do, and on page 3 only the previous
    // one.
    m_previous->setEnabled(page >= 2);
    m_next->setEnabled(page < lastPage);
}

// Turns a left click on a row into rowActivated. Labels let mouse events pass up to the frame,
// while the action buttons keep theirs, so pressing a button does not also activate the row.
bool InscriptionListTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *frame = qobject_cast<QFrame *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that was pressed even if the pointer has moved away,
        // so the position test lets the user cancel by dragging off the row.
        if (frame && mouse->button() == Qt::LeftButton && frame->rect().contains(mouse->position().toPoint())) {
            Q_EMIT rowActivated(frame->property("rowIndex").toInt());
            // Returning true ends the event here, so it does not travel on to the table or its
            // parents.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void InscriptionListTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeFooter();
}

// Runs on each resize. When the width is too small for one line, the direction turns and the
// arrows drop below the range text.
void InscriptionListTable::placeFooter()
{
    auto *layout = static_cast<QBoxLayout *>(m_footer->layout());
    // Tests the table's own width rather than the window's, so the footer adapts to the space it
    // really has.
    const bool oneLine = InscriptionListMetrics::footerOnOneLine(width());
    layout->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The margins are set only here and not in the constructor, and they use the m_wide in force
    // at the time of the resize.
    layout->setContentsMargins(m_wide ? 20 : 14, m_wide ? 12 : 10, m_wide ? 20 : 14, m_wide ? 12 : 10);
}

} // namespace app
