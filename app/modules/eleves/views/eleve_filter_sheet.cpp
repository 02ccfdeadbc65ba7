/*
 * Builds the form in which the students list's filters are chosen, and keeps it in step with
 * values held by its owner. open puts a sheet on an overlay of the host's window; the owner then
 * passes values and lists to setValues, which refills the class and group boxes each time. A
 * choice by the user goes out as a signal carrying the item's data, and what depends on it, such
 * as the classes of a new cycle, changes at the next setValues. The signals used are those Qt
 * sends for user actions, so filling the form does not report choices back.
 */
#include "app/modules/eleves/views/eleve_filter_sheet.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_filter_switch.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/filter_sheet_frame.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr double kEleveSheetHeightShare = 0.70;
constexpr int kEleveSheetMaxWidth = 720;

// Adds a labelled choice to the column and hands its label back through labelOut, for the caller
// to fill in. The shared label name lets a single style rule cover the labels of all four choices.
QComboBox *eleveSheetChoice(const QString &name, const QString &icon, QLabel **labelOut, QVBoxLayout *column,
                            QWidget *parent)
{
    return FilterSheetFrame::choice(name, QStringLiteral("eleves_sheet_field_label"), icon, labelOut, column, parent);
}

} // namespace

EleveFilterSheet::EleveFilterSheet(QWidget *parent)
    : BottomSheetFrame(parent)
{
    setObjectName(QStringLiteral("eleves_filter_sheet"));
    const auto &space = ThemeTokens::current().spacing;
    FilterSheetFrame frame = FilterSheetFrame::build(
        this, {QStringLiteral("eleves"), t("eleve_view_filters_title"), t("eleve_view_filters_reload"),
               t("eleve_view_filters_reset"), QMargins(space.lg, space.sm, space.lg, space.lg), space.sm, space.xs,
               space.md});
    // The frame supplies these two buttons, the column the fields are added to and the body that
    // is their parent; the sheet keeps the buttons to connect and show them.
    m_reload = frame.reload;
    m_reset = frame.reset;
    QVBoxLayout *column = frame.column;
    QWidget *body = frame.body;

    QLabel *statusLabel = nullptr;
    m_status = eleveSheetChoice(QStringLiteral("eleves_sheet_status"), QStringLiteral("filter"), &statusLabel, column, body);
    statusLabel->setText(t("eleve_view_status"));
    // The text shown is the translation, the item's data the raw value. Signals and findData work
    // on the data, so wording can change without touching the filter.
    for (const auto &[value, key] : EleveFilterValues::statusChoices())
        m_status->addItem(AppTranslations::tr(key), value);

    // Parent or tutor.
    auto *parentBox = new QFrame(body);
    m_parentSection = parentBox;
    parentBox->setObjectName(QStringLiteral("eleves_sheet_parent"));
    auto *parentColumn = new QVBoxLayout(parentBox);
    parentColumn->setContentsMargins(space.md, space.md, space.md, space.md);
    parentColumn->setSpacing(space.sm);
    auto *parentHead = new QHBoxLayout();
    parentHead->addWidget(AppIcons::label(QStringLiteral("users"), QStringLiteral("primary"), 18, parentBox));
    auto *parentTitle = new QLabel(t("eleve_view_filter_parent_section"), parentBox);
    parentTitle->setObjectName(QStringLiteral("eleves_sheet_parent_title"));
    parentHead->addWidget(parentTitle, 1);
    parentColumn->addLayout(parentHead);
    auto *help = new QLabel(t("eleve_view_filter_parent_help"), parentBox);
    help->setObjectName(QStringLiteral("eleves_sheet_parent_help"));
    help->setWordWrap(true);
    parentColumn->addWidget(help);
    m_phone = new QLineEdit(parentBox);
    m_phone->setObjectName(QStringLiteral("eleves_sheet_parent_phone"));
    m_phone->setPlaceholderText(t("eleve_view_filter_parent_phone_hint"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setMinimumHeight(36);
    parentColumn->addWidget(m_phone);
    auto *parentButtons = new QHBoxLayout();
    m_search = new QPushButton(t("eleve_view_filter_parent_search"), parentBox);
    m_search->setObjectName(QStringLiteral("eleves_sheet_parent_search"));
    m_search->setCursor(Qt::PointingHandCursor);
    AppIcons::setButtonIcon(m_search, QStringLiteral("search"), QStringLiteral("primary"), 16);
    parentButtons->addWidget(m_search, 1);
    m_clear = new QPushButton(t("eleve_view_filter_parent_clear"), parentBox);
    m_clear->setObjectName(QStringLiteral("eleves_sheet_parent_clear"));
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    parentButtons->addWidget(m_clear);
    parentColumn->addLayout(parentButtons);
    m_active = new QLabel(parentBox);
    m_active->setObjectName(QStringLiteral("eleves_sheet_parent_active"));
    m_active->setWordWrap(true);
    parentColumn->addWidget(m_active);
    column->addWidget(parentBox);

    QLabel *cycleLabel = nullptr;
    m_cycle = eleveSheetChoice(QStringLiteral("eleves_sheet_cycle"), QStringLiteral("school"), &cycleLabel, column, body);
    cycleLabel->setText(t("eleve_view_filter_cycle"));
    // The empty text stands for no cycle. setValues looks for the same empty text when
    // values.cycle is unset, and so lands on this item.
    m_cycle->addItem(t("eleve_view_filter_cycle_all"), QString());
    for (const QString &cycle : EleveFilterValues::cycleNames())
        m_cycle->addItem(cycle, cycle);
    m_classe = eleveSheetChoice(QStringLiteral("eleves_sheet_classe"), QStringLiteral("layers"), &m_classeLabel, column,
                                body);
    m_groupe = eleveSheetChoice(QStringLiteral("eleves_sheet_groupe"), QStringLiteral("users"), &m_groupeLabel, column,
                                body);

    m_photo = new EleveFilterSwitch(EleveFilterSwitch::Form::Tile, QStringLiteral("image"),
                                    QStringLiteral("eleve_view_filter_has_photo"),
                                    QStringLiteral("eleve_view_filter_has_photo_hint"),
                                    QStringLiteral("eleve_view_filter_has_photo_short"),
                                    QStringLiteral("eleves_sheet_has_photo"), body);
    m_incomplete = new EleveFilterSwitch(EleveFilterSwitch::Form::Tile, QStringLiteral("notes"),
                                         QStringLiteral("eleve_view_filter_incomplete"),
                                         QStringLiteral("eleve_view_filter_incomplete_hint"),
                                         QStringLiteral("eleve_view_filter_incomplete_short"),
                                         QStringLiteral("eleves_sheet_incomplete"), body);
    column->addWidget(m_photo);
    column->addWidget(m_incomplete);
    frame.finish();

    // Added to the frame's outer layout and not to the column, so it stands apart from the fields.
    m_apply = new QPushButton(t("eleve_view_filters_apply"), this);
    m_apply->setObjectName(QStringLiteral("eleves_sheet_apply"));
    m_apply->setMinimumHeight(44);
    m_apply->setCursor(Qt::PointingHandCursor);
    frame.outer->addWidget(m_apply);

    // activated fires when the user picks an item, not when code moves the index. With
    // currentIndexChanged, each clear, addItem and setCurrentIndex in setValues would be reported
    // as a choice and could start a loop with the owner.
    connect(m_status, &QComboBox::activated, this,
            [this](int index) { Q_EMIT statusChosen(m_status->itemData(index).toString()); });
    connect(m_cycle, &QComboBox::activated, this,
            [this](int index) { Q_EMIT cycleChosen(m_cycle->itemData(index).toString()); });
    // The id stays a QVariant so that the invalid value of the first item gets through. itemData
    // returns a copy, which stays good even if a receiver calls setValues and so clears this box.
    connect(m_classe, &QComboBox::activated, this, [this](int index) { Q_EMIT classeChosen(m_classe->itemData(index)); });
    connect(m_groupe, &QComboBox::activated, this, [this](int index) { Q_EMIT groupeChosen(m_groupe->itemData(index)); });
    connect(m_photo, &EleveFilterSwitch::toggled, this, &EleveFilterSheet::hasPhotoToggled);
    connect(m_incomplete, &EleveFilterSwitch::toggled, this, &EleveFilterSheet::incompleteToggled);
    // textEdited leaves out changes made by setText, so setParentPhone does not echo back to the
    // owner.
    connect(m_phone, &QLineEdit::textEdited, this, &EleveFilterSheet::parentPhoneEdited);
    connect(m_search, &QPushButton::clicked, this, &EleveFilterSheet::parentSearchRequested);
    connect(m_clear, &QPushButton::clicked, this, &EleveFilterSheet::parentClearRequested);
    connect(m_reload, &QToolButton::clicked, this, &EleveFilterSheet::reloadRequested);
    connect(m_reset, &QPushButton::clicked, this, &EleveFilterSheet::resetRequested);
    connect(m_apply, &QPushButton::clicked, this, [this]() {
        close();
        // After the close, as its own task.
        QTimer::singleShot(0, this, [this]() { Q_EMIT applyRequested(); });
    });
    connect(this, &BottomSheetFrame::dismissed, this, &EleveFilterSheet::close);

    // Gives each choice a defined content before the owner's first call; it writes to the widgets
    // made above and so has to follow them.
    setValues({}, {}, {}, false);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns null when no overlay is available for the host, so the caller has to check before
// connecting signals. The overlay is the sheet's parent, and m_overlay is set before the sheet is
// shown so that close has its target from the start.
EleveFilterSheet *EleveFilterSheet::open(QWidget *host)
{
    WindowOverlay *overlay = FilterSheetFrame::overlayFor(host, QStringLiteral("eleves_filter_overlay"));
    if (!overlay)
        return nullptr;
    auto *sheet = new EleveFilterSheet(overlay);
    sheet->m_overlay = overlay;
    FilterSheetFrame::show(overlay, sheet, [sheet](const QSize &size) { sheet->place(size); });
    return sheet;
}

// Hides QWidget::close, which is not virtual: a call through a QWidget pointer would close the
// sheet alone and not go through its overlay.
void EleveFilterSheet::close()
{
    FilterSheetFrame::close(m_overlay);
}

void EleveFilterSheet::place(const QSize &window)
{
    FilterSheetFrame::place(this, window, kEleveSheetHeightShare, kEleveSheetMaxWidth);
}

void EleveFilterSheet::setReloadShown(bool shown)
{
    m_reload->setVisible(shown);
}

// setValues changes widgets inside this section but not the section itself, so the choice made
// here holds across later updates.
void EleveFilterSheet::setParentSectionShown(bool shown)
{
    m_parentSection->setVisible(shown);
}

// setText moves the cursor to the end of the field. Skipping an equal text keeps the cursor in
// place when the owner hands back what the user is typing.
void EleveFilterSheet::setParentPhone(const QString &text)
{
    if (m_phone->text() != text)
        m_phone->setText(text);
}

// Writes one whole state into the form. A status or cycle that is not in its box makes findData
// return -1, which max turns into 0, the first item. The class and group boxes are emptied and
// refilled, as their items depend on the lists given.
void EleveFilterSheet::setValues(const EleveFilterValues &values, const QVariantList &classes,
                                 const QVariantList &groupes, bool searchingParent)
{
    m_status->setCurrentIndex(std::max(0, m_status->findData(values.filtre)));
    m_cycle->setCurrentIndex(std::max(0, m_cycle->findData(values.cycle.value_or(QString()))));

    m_classe->clear();
    // Classes are offered within a cycle, so without one the box is disabled. Index -1 makes it
    // draw the placeholder text instead of an item.
    if (!values.cycleChosen()) {
        m_classeLabel->setText(t("eleve_view_filter_classe"));
        m_classe->addItem(t("eleve_view_filter_select_cycle_first"));
        m_classe->setPlaceholderText(t("eleve_view_filter_select_cycle_first"));
        m_classe->setCurrentIndex(-1);
        m_classe->setEnabled(false);
    } else {
        // Below, values.cycle is read without a check: cycleChosen() has to mean that it holds a
        // value. The same goes for the id of each choice.
        const QList<EleveFilterValues::Choice> choices = EleveFilterValues::classChoices(classes, values.cycle);
        // The count leaves out the entry for all classes: with 12 choices the label says 12 and
        // the box holds 13 items.
        m_classeLabel->setText(t("eleve_view_filter_classe_count")
                                   .replace(QStringLiteral("{cycle}"), *values.cycle)
                                   .replace(QStringLiteral("{count}"), QString::number(choices.size())));
        m_classe->addItem(t("eleve_view_filter_classe_all"), QVariant());
        for (const EleveFilterValues::Choice &choice : choices)
            m_classe->addItem(choice.label, *choice.id);
        // Index 0 is the entry for all classes, so the third class listed sits at index 3. A class
        // that is not in this cycle gives -1 and shows as index 0; this moves the display alone,
        // and no signal tells the owner.
        const int shown = values.classeId ? m_classe->findData(*values.classeId) : -1;
        m_classe->setCurrentIndex(std::max(0, shown));
        m_classe->setEnabled(true);
    }

    m_groupe->clear();
    // An empty list is taken as not loaded yet. No index is set, because the first item added to
    // an empty box becomes the current one.
    if (groupes.isEmpty()) {
        m_groupeLabel->setText(t("eleve_view_filter_groupe"));
        m_groupe->addItem(t("eleve_view_filter_groupe_loading"));
        m_groupe->setEnabled(false);
    } else {
        // Unlike the classes, the groups do not depend on the chosen cycle.
        const QList<EleveFilterValues::Choice> choices = EleveFilterValues::groupChoices(groupes);
        m_groupeLabel->setText(t("eleve_view_filter_groupe_count").replace(QStringLiteral("{count}"),
                                                                           QString::number(choices.size())));
        m_groupe->addItem(t("eleve_view_filter_groupe_all"), QVariant());
        for (const EleveFilterValues::Choice &choice : choices)
            m_groupe->addItem(choice.label, *choice.id);
        // A group no longer listed shows as every group.
        const int shown = values.groupeId ? m_groupe->findData(*values.groupeId) : -1;
        m_groupe->setCurrentIndex(std::max(0, shown));
        m_groupe->setEnabled(true);
    }

    m_photo->setOn(values.hasPhotoOnly);
    m_incomplete->setOn(values.incompleteOnly);

    const bool parentActive = values.hasActiveParent();
    // A running search blocks both buttons, so a second search or a clear cannot be asked for from
    // here until it ends.
    m_search->setEnabled(!searchingParent);
    m_search->setText(searchingParent ? t("common_loading") : t("eleve_view_filter_parent_search"));
    m_clear->setVisible(parentActive);
    m_clear->setEnabled(!searchingParent);
    // The note needs a name to show: a parent filter with an empty name still gets its clear
    // button, but no note.
    m_active->setVisible(parentActive && !values.parentFilterName.isEmpty());
    m_active->setText(AppTranslations::trParams(QStringLiteral("eleve_view_filter_parent_active"),
                                                {{QStringLiteral("name"), values.parentFilterName}}));
}

// Rules find their widgets by object name, so a name and its selector have to change together.
void EleveFilterSheet::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#eleves_filter_sheet"),
                  QStringLiteral("background:{surface};border-top-left-radius:{radius.xl};"
                                 "border-top-right-radius:{radius.xl};"))
            .rule(QStringLiteral("#eleves_sheet_handle"), QStringLiteral("background:{borderStrong};border-radius:2px;"))
            .rule(QStringLiteral("#eleves_sheet_title"),
                  QStringLiteral("color:{primary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#eleves_sheet_body, #eleves_sheet_scroll"), QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#eleves_sheet_field_label"), QStringLiteral("color:{textLabel};font-size:{type.small};"))
            .rule(QStringLiteral("#eleves_sheet_parent"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#eleves_sheet_parent_title"), QStringLiteral("color:{textPrimary};font-weight:700;"))
            .rule(QStringLiteral("#eleves_sheet_parent_help"), QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#eleves_sheet_parent_active"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.sm};padding:6px;"))
            .rule(QStringLiteral("#eleves_sheet_parent_search"),
                  QStringLiteral("border:1px solid {primary};color:{primary};border-radius:{radius.md};padding:6px 12px;"))
            .rule(QStringLiteral("#eleves_sheet_apply"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "font-weight:700;"))
            .rule(QStringLiteral("#eleves_sheet_reset, #eleves_sheet_parent_clear"),
                  QStringLiteral("color:{primary};border:none;background:transparent;"))
            .build());
}

} // namespace app
