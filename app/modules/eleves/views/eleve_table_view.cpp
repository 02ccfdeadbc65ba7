/*
 * Draws one page of students as a header and a row frame per student, rebuilt in full each time
 * the content is set. setContent stores the data, rights, selection marks and column set, and the
 * builders then read them from the members. Rows keep only their index into the stored list, and
 * clicks leave as signals carrying that index, so the receiver acts on them. Dynamic properties on
 * the labels serve both the style sheet and the lookups by row or column.
 */
#include "app/modules/eleves/views/eleve_table_view.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_avatar.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The header leaves this width blank in selection mode, and each row fills it with its checkbox;
// both use the constant so that they change together.
constexpr int kEleveTableSelectionWidth = 36;

// This text tags labels through their "cell" property, and headerLabel and cellText search by it.
// Each kind therefore needs a distinct name.
QString eleveTableCellName(EleveTableColumns::Kind kind)
{
    switch (kind) {
    case EleveTableColumns::Kind::Index: return QStringLiteral("index");
    case EleveTableColumns::Kind::Photo: return QStringLiteral("photo");
    case EleveTableColumns::Kind::Name: return QStringLiteral("name");
    case EleveTableColumns::Kind::Matricule: return QStringLiteral("matricule");
    case EleveTableColumns::Kind::Genre: return QStringLiteral("genre");
    case EleveTableColumns::Kind::Classe: return QStringLiteral("classe");
    case EleveTableColumns::Kind::Groupe: return QStringLiteral("groupe");
    case EleveTableColumns::Kind::Parent: return QStringLiteral("parent");
    case EleveTableColumns::Kind::Telephone: return QStringLiteral("telephone");
    case EleveTableColumns::Kind::Statut: return QStringLiteral("statut");
    case EleveTableColumns::Kind::Actions: return QStringLiteral("actions");
    }
    return {};
}

// Header and rows are separate layouts, so their columns line up only if both size their cells by
// the same rule, which is this one.
void placeEleveTableCell(QHBoxLayout *row, QWidget *cell, const EleveTableColumns::Column &column)
{
    if (column.width > 0) {
        cell->setFixedWidth(column.width);
        row->addWidget(cell);
    } else {
        cell->setMinimumWidth(0);
        // Ignoring the size hint makes the share alone decide the width. Otherwise a long name
        // would widen its column in one row and break the alignment with the others.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(cell, column.flex);
    }
}

QToolButton *eleveTableRoundButton(const QString &name, const QString &icon, const QColor &colour, bool wide,
                                   const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // Half the side is used as the corner radius, so the button is a circle: 34 gives 17, 28 gives
    // 14.
    const int size = wide ? 34 : 28;
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setIcon(AppIcons::icon(icon, colour, wide ? 18 : 15));
    QColor tint = colour;
    // The background is the icon's own colour at 12 percent, so one colour argument sets both.
    tint.setAlphaF(0.12);
    button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:%2px;}")
                              .arg(StyleSheetBuilder::css(tint))
                              .arg(size / 2));
    return button;
}

} // namespace

EleveTableView::EleveTableView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("eleves_table"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The style is applied through the theme source's callback, which keeps the colours in step
    // with the theme in use.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void EleveTableView::setContent(const QList<Eleve> &eleves, int page, int perPage, const EleveListRights &rights,
                                double windowWidth, const EleveSelectionMarks &marks)
{
    m_eleves = eleves;
    m_page = page;
    m_perPage = perPage;
    m_rights = rights;
    m_marks = marks;
    // The width flag and the columns come from the same window width and must be set before
    // rebuild, which reads them for cell sizes, fonts and buttons.
    m_wide = EleveListMetrics::isWide(windowWidth);
    m_columnSet = EleveTableColumns::forWidth(windowWidth);
    m_kinds = EleveTableColumns::kindsForWidth(windowWidth);
    rebuild();
}

// Drops every widget of the former content and builds the new ones in order. The indexes held by
// the row connections stay right because no row outlives a change of the student list.
void EleveTableView::rebuild()
{
    delete m_header;
    m_header = nullptr;
    qDeleteAll(m_rows);
    // The pointers are cleared right after the deletion, since row lookups and the event filter
    // read this list.
    m_rows.clear();
    m_header = buildHeader();
    m_column->addWidget(m_header);
    for (int i = 0; i < m_eleves.size(); ++i) {
        QFrame *row = buildRow(i);
        m_rows << row;
        m_column->addWidget(row);
    }
}

QFrame *EleveTableView::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("eleves_table_header"));
    auto *row = new QHBoxLayout(header);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(space.sm, space.sm, space.sm, space.sm);
    row->setSpacing(space.xs);
    if (m_marks.on)
        row->addSpacing(kEleveTableSelectionWidth);
    for (const EleveTableColumns::Column &column : m_columnSet) {
        // The photo column has no header key, but still gets an empty label so that the following
        // headers keep their places.
        auto *label = new QLabel(column.headerKey.isEmpty() ? QString() : AppTranslations::tr(column.headerKey).toUpper(),
                                 header);
        label->setObjectName(QStringLiteral("eleves_table_header_label"));
        label->setProperty("cell", eleveTableCellName(column.kind));
        if (column.kind == EleveTableColumns::Kind::Actions)
            label->setAlignment(Qt::AlignCenter);
        placeEleveTableCell(row, label, column);
    }
    return header;
}

// Null before the first content is set, and for a kind that the current width leaves out.
QLabel *EleveTableView::headerLabel(EleveTableColumns::Kind kind) const
{
    if (!m_header)
        return nullptr;
    for (QLabel *label : m_header->findChildren<QLabel *>())
        if (label->property("cell").toString() == eleveTableCellName(kind))
            return label;
    return nullptr;
}

QFrame *EleveTableView::buildRow(int index)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("eleves_row"));
    // The style sheet reads this property for the alternate shading; index 1, the second row, is
    // the first odd one.
    frame->setProperty("odd", index % 2 == 1);
    frame->setAttribute(Qt::WA_Hover);
    frame->setCursor(Qt::PointingHandCursor);
    // A plain frame has no click signal, so the table watches the row's events and turns a release
    // into rowActivated.
    frame->installEventFilter(this);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(tokens.spacing.sm, tokens.spacing.xs, tokens.spacing.sm, tokens.spacing.xs);
    row->setSpacing(tokens.spacing.xs);
    if (m_marks.on) {
        const Eleve &eleve = m_eleves.at(index);
        auto *box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("eleves_row_select"));
        box->setFixedWidth(kEleveTableSelectionWidth);
        box->setChecked(m_marks.isSelected(eleve));
        box->setEnabled(m_marks.isEnabled(eleve));
        // clicked is emitted for a user's click but not by setChecked, so filling in the initial
        // state does not report a toggle. Only the index is sent; the new state is not.
        connect(box, &QCheckBox::clicked, this, [this, index]() { Q_EMIT selectionToggled(index); });
        row->addWidget(box);
    }
    for (const EleveTableColumns::Column &column : m_columnSet)
        placeEleveTableCell(row, buildCell(index, column, frame), column);
    return frame;
}

// Builds the widget for one column of one row. Most kinds are a tagged label; photo, name and
// actions need a holder with a layout of its own.
QWidget *EleveTableView::buildCell(int index, const EleveTableColumns::Column &column, QWidget *parent)
{
    const Eleve &eleve = m_eleves.at(index);
    const ThemeTokens &tokens = ThemeTokens::current();
    const auto textCell = [&](const QString &text, const QString &role) {
        auto *label = new QLabel(text, parent);
        label->setObjectName(QStringLiteral("eleves_cell"));
        label->setProperty("cell", eleveTableCellName(column.kind));
        label->setProperty("role", role);
        // The tooltip repeats the text in full, because a flexible column may be too narrow to
        // show it.
        label->setToolTip(text);
        return label;
    };
    switch (column.kind) {
    case EleveTableColumns::Kind::Index:
        return textCell(QString::number(EleveListRules::rowNumber(m_page, m_perPage, index)), QStringLiteral("muted"));
    case EleveTableColumns::Kind::Photo: {
        auto *holder = new QWidget(parent);
        auto *box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        auto *avatar = new EleveAvatar(eleve, m_wide ? 40 : 34, holder);
        avatar->setRing(tokens.primary);
        box->addWidget(avatar, 0, Qt::AlignLeft | Qt::AlignVCenter);
        return holder;
    }
    case EleveTableColumns::Kind::Name: {
        auto *holder = new QWidget(parent);
        holder->setProperty("cell", eleveTableCellName(column.kind));
        auto *lines = new QVBoxLayout(holder);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        QLabel *name = textCell(eleve.displayName().toUpper(), QStringLiteral("name"));
        // textCell creates labels under the row's frame, so this one is moved to the holder whose
        // layout will place it.
        name->setParent(holder);
        lines->addWidget(name);
        const std::optional<QString> parentName = eleve.parentName();
        // A narrow table has no parent column, so the parent's name goes on a second line under
        // the student's, unless it is missing or blank.
        if (!m_wide && parentName && !parentName->trimmed().isEmpty()) {
            QLabel *sub = textCell(parentName->trimmed(), QStringLiteral("sub"));
            sub->setParent(holder);
            // The helper tagged this label as the name cell too. Emptying the tag leaves a single
            // label for cellText to find under that kind.
            sub->setProperty("cell", QString());
            lines->addWidget(sub);
        }
        return holder;
    }
    case EleveTableColumns::Kind::Matricule: {
        // A missing number and an empty one look the same: a faint dash instead of monospaced
        // text.
        const bool has = eleve.matricule && !eleve.matricule->isEmpty();
        return textCell(has ? *eleve.matricule : QStringLiteral("-"), has ? QStringLiteral("mono") : QStringLiteral("faint"));
    }
    case EleveTableColumns::Kind::Genre:
        return buildGenreMark(eleve, parent);
    case EleveTableColumns::Kind::Classe:
        return textCell(EleveListRules::orDash(eleve.currentClasse()), QString());
    case EleveTableColumns::Kind::Groupe:
        return textCell(EleveListRules::orDash(eleve.currentGroupe()), QString());
    case EleveTableColumns::Kind::Parent:
        return textCell(EleveListRules::orDash(eleve.parentName()), QString());
    case EleveTableColumns::Kind::Telephone:
        return textCell(EleveListRules::orDash(eleve.parentPhone()), QString());
    case EleveTableColumns::Kind::Statut: {
        const bool enrolled = EleveListRules::isEnrolled(eleve);
        const QColor colour = enrolled ? ElevePalette::tableEnrolled() : ElevePalette::tableNotEnrolled();
        QColor tint = colour;
        // The pill's text and background share one colour, the background at 14 percent, so the
        // enrolled state picks a single colour.
        tint.setAlphaF(0.14);
        QLabel *pill = textCell(QStringLiteral("● ") + t(enrolled ? "eleve_view_inscrit" : "eleve_view_non_inscrit"),
                                QStringLiteral("pill"));
        pill->setAlignment(Qt::AlignCenter);
        pill->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 6px;"
                                           "font-size:%3px;font-weight:600;}")
                                .arg(StyleSheetBuilder::css(colour), StyleSheetBuilder::css(tint))
                                .arg(tokens.type.caption));
        return pill;
    }
    case EleveTableColumns::Kind::Actions:
        return buildActions(index, parent);
    }
    // Each kind returns above; this covers a value outside the enumeration, so that the caller
    // always has a widget to place.
    return new QWidget(parent);
}

// Without a mark the label stays empty but is still returned, which holds the column's place. A
// value that is neither male nor female is shown as it was entered.
QWidget *EleveTableView::buildGenreMark(const Eleve &eleve, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("eleves_cell"));
    label->setProperty("cell", eleveTableCellName(EleveTableColumns::Kind::Genre));
    switch (EleveListRules::genderMark(eleve.genre)) {
    case EleveListRules::GenderMark::None:
        break;
    case EleveListRules::GenderMark::Male:
        label->setText(QStringLiteral("♂ M"));
        label->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(StyleSheetBuilder::css(ElevePalette::genderMale())));
        break;
    case EleveListRules::GenderMark::Female:
        label->setText(QStringLiteral("♀ F"));
        label->setStyleSheet(
            QStringLiteral("color:%1;font-weight:600;").arg(StyleSheetBuilder::css(ElevePalette::genderFemale())));
        break;
    case EleveListRules::GenderMark::Other:
        label->setText(eleve.genre.value_or(QString()));
        label->setProperty("role", QStringLiteral("muted"));
        break;
    }
    return label;
}

// Creates only the buttons the rights allow, so a missing right means no button, not a disabled
// one. The stretches on both sides centre what remains. In a narrow table three buttons of 28 with
// two gaps of 2 take 88 of the column's 112 pixels.
QWidget *EleveTableView::buildActions(int index, QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("eleves_row_actions"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_wide ? tokens.spacing.xs : 2);
    row->addStretch(1);
    if (m_rights.canAfficher) {
        QToolButton *view = eleveTableRoundButton(QStringLiteral("eleves_row_view"), QStringLiteral("eye"), tokens.primary,
                                                  m_wide, t("eleve_view_voir_profil"), holder);
        connect(view, &QToolButton::clicked, this, [this, index]() { Q_EMIT viewRequested(index); });
        row->addWidget(view);
    }
    if (m_rights.canModifier) {
        QToolButton *edit = eleveTableRoundButton(QStringLiteral("eleves_row_edit"), QStringLiteral("edit"),
                                                  ElevePalette::tableEdit(), m_wide, t("eleve_detail_modifier"), holder);
        connect(edit, &QToolButton::clicked, this, [this, index]() { Q_EMIT editRequested(index); });
        row->addWidget(edit);
    }
    // The view or the edit right is enough for this button, whatever the student; whether the menu
    // has entries is known only when it opens.
    if (EleveRowMenu::tableHasMenu(m_rights)) {
        QToolButton *more = eleveTableRoundButton(QStringLiteral("eleves_row_more"), QStringLiteral("more-vertical"),
                                                  tokens.textMuted, m_wide, t("eleve_view_actions"), holder);
        // The button itself is captured as well, because the menu is placed from its position at
        // the time of the click.
        connect(more, &QToolButton::clicked, this, [this, index, more]() { openMenu(index, more); });
        row->addWidget(more);
    }
    row->addStretch(1);
    return holder;
}

QList<EleveRowMenu::Entry> EleveTableView::menuEntries(int index) const
{
    // An index outside the current page gives an empty list, as at() must not be called with it.
    if (index < 0 || index >= m_eleves.size())
        return {};
    return EleveRowMenu::tableEntries(m_eleves.at(index), m_rights);
}

void EleveTableView::openMenu(int index, QToolButton *anchor)
{
    const QList<EleveRowMenu::Entry> entries = menuEntries(index);
    // The rights can show the button while the student gives no entry: with the view right alone
    // and no card to generate, the list is empty and no menu appears.
    if (entries.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("eleves_row_menu"));
    // popup returns at once, so the menu has to outlive this method; the attribute frees it once
    // it closes, instead of keeping one per opening until the table goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor iconColour = ThemeTokens::current().textLabel;
    for (const EleveRowMenu::Entry &entry : entries) {
        QAction *action = menu->addAction(AppIcons::icon(entry.icon, iconColour, 18), AppTranslations::tr(entry.labelKey));
        // The action fires after this method has returned and its entry list is gone, so the
        // connection keeps its own copy of the value.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, index, value]() { Q_EMIT menuChosen(index, value); });
    }
    // The menu's top left corner is set at the button's bottom left; popup needs screen
    // coordinates, hence the mapping.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Finds the button by its object name inside the row. Null when there is no such row, or when the
// view right was absent at the last rebuild.
QToolButton *EleveTableView::viewButton(int index) const
{
    QFrame *frame = row(index);
    return frame ? frame->findChild<QToolButton *>(QStringLiteral("eleves_row_view")) : nullptr;
}

QToolButton *EleveTableView::editButton(int index) const
{
    QFrame *frame = row(index);
    return frame ? frame->findChild<QToolButton *>(QStringLiteral("eleves_row_edit")) : nullptr;
}

QToolButton *EleveTableView::menuButton(int index) const
{
    QFrame *frame = row(index);
    return frame ? frame->findChild<QToolButton *>(QStringLiteral("eleves_row_more")) : nullptr;
}

// Null outside selection mode, since rows are then built without a checkbox.
QCheckBox *EleveTableView::selectionBox(int index) const
{
    QFrame *frame = row(index);
    return frame ? frame->findChild<QCheckBox *>(QStringLiteral("eleves_row_select")) : nullptr;
}

// Returns the text as displayed, so names come back in capitals and missing values as their
// placeholder. Empty when the row does not exist or has no label tagged with that kind.
QString EleveTableView::cellText(int index, EleveTableColumns::Kind kind) const
{
    QFrame *frame = row(index);
    if (!frame)
        return {};
    for (QLabel *label : frame->findChildren<QLabel *>())
        if (label->property("cell").toString() == eleveTableCellName(kind))
            return label->text();
    return {};
}

bool EleveTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // An object that is not one of the rows gives -1 here and falls through to the default
        // handling.
        const int index = m_rows.indexOf(qobject_cast<QFrame *>(watched));
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        // Testing the rectangle lets a user cancel by dragging off the row before letting go.
        if (index >= 0 && mouse->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint())) {
            Q_EMIT rowActivated(index);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Builds the sheet for the whole table; its rules reach header, rows and cells by object name, so
// these names must match the ones given by the builders.
void EleveTableView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    QColor odd = tokens.primary;
    odd.setAlphaF(0.04);
    QColor hover = tokens.primary;
    hover.setAlphaF(0.10);
    // The order of the rules matters: the odd and the hover selectors weigh the same, so hover
    // must come later to show on odd rows. The role rules weigh more than the plain cell rule and
    // override only what they name.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#eleves_table"), QStringLiteral("background:{card};border:1px solid {border};"
                                                                  "border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_table_header"),
                  QStringLiteral("background:{primary};border-top-left-radius:{radius.md};"
                                 "border-top-right-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_table_header_label"),
                  QStringLiteral("color:{onPrimary};font-weight:700;font-size:{type.caption};"))
            .rule(QStringLiteral("#eleves_row"), QStringLiteral("background:{card};border:none;"))
            .rule(QStringLiteral("#eleves_row[odd=\"true\"]"), QStringLiteral("background:") + StyleSheetBuilder::css(odd) + u';')
            .rule(QStringLiteral("#eleves_row:hover"), QStringLiteral("background:") + StyleSheetBuilder::css(hover) + u';')
            .rule(QStringLiteral("#eleves_cell"), QStringLiteral("color:{textPrimary};font-size:{type.small};"))
            .rule(QStringLiteral("#eleves_cell[role=\"name\"]"), QStringLiteral("font-weight:700;"))
            .rule(QStringLiteral("#eleves_cell[role=\"sub\"]"), QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#eleves_cell[role=\"muted\"]"), QStringLiteral("color:{textMuted};"))
            .rule(QStringLiteral("#eleves_cell[role=\"faint\"]"), QStringLiteral("color:{textDisabled};"))
            .rule(QStringLiteral("#eleves_cell[role=\"mono\"]"), QStringLiteral("font-family:monospace;"))
            .build());
}

} // namespace app
