/*
 * Builds the year form and keeps its widgets in step with the controller's AnneeForm. A widget's
 * signal writes to the form, and on choicesChanged showChoices reads the form again and repaints
 * options, chips, counter, sliders, fields and total. The constructor has to build the sections
 * first, because the methods that show values use the widgets without testing for null. Chips and
 * sliders are muted while showChoices writes to them, so a repaint does not come back as an edit.
 * Saving runs as a coroutine on the controller, during which showSubmitting swaps the footer's
 * buttons for a progress bar.
 */
#include "app/modules/annees/views/annee_form_panel.h"

#include "app/core/constants/series_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/annees/controllers/annee_api_controller.h"
#include "app/modules/annees/controllers/annee_form.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/window_overlay.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Takes the colour by value, so a theme token passed in keeps its own alpha. Alpha runs from 0 to
// 1: 0.12 leaves a wash of 12 % opacity over whatever lies beneath.
QColor formTint(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QString formCss(const QColor &colour)
{
    return StyleSheetBuilder::css(colour);
}

QString shareText(double value)
{
    return QString::number(value, 'f', 1);
}

// A typed share: not a number counts as 0, and it stays within 0 to 100.
double typedShare(const QString &text)
{
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? std::clamp(value, 0.0, 100.0) : 0.0;
}

// Wrapping lets a long translation grow downwards instead of forcing the panel wider.
QLabel *formCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textMuted};font-size:{type.caption};")).build());
    return label;
}

} // namespace

// The form is bound by dereferencing controller.form(), so the controller must already have one,
// and both must live as long as the panel.
AnneeFormPanel::AnneeFormPanel(AnneeApiController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
    , m_form(*controller.form())
{
    setObjectName(QStringLiteral("annee_form_panel"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    // No margin here, so that the header band reaches the panel's edges; the body below sets its
    // own margins.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header());
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg);
    layout->setSpacing(tokens.spacing.lg);
    layout->addWidget(nameSection());
    layout->addWidget(modalitySection());
    auto *months = new QWidget(body);
    m_monthsHolder = months;
    // Installs itself as the layout of the holder. rebuildMonths casts that layout back to
    // FlowLayout, so a change of type here has to be made there too.
    new FlowLayout(months, tokens.spacing.sm);
    m_monthsSection = section(t("annees_form_months_section"), QStringLiteral("calendar"), tokens.highlight, months);
    layout->addWidget(m_monthsSection);
    layout->addWidget(footer());
    outer->addWidget(body);

    // Connected once all sections exist, since each of these slots touches widgets that the
    // section methods create.
    connect(&m_form, &AnneeForm::choicesChanged, this, &AnneeFormPanel::showChoices);
    connect(&controller, &AnneeApiController::monthsChanged, this, &AnneeFormPanel::rebuildMonths);
    connect(&controller, &AnneeApiController::submittingChanged, this, &AnneeFormPanel::showSubmitting);
    rebuildMonths();
    showChoices();
    // The signal reports changes only, so the present state is read once: a panel opened while a
    // submit is running starts with the progress bar.
    showSubmitting(controller.isSubmitting());
}

// The child widgets are deleted by the QWidget base, after this class's own members are gone,
// while the fields' lambdas use m_form and m_typing. Their connections are therefore cut here,
// while the panel is still whole.
AnneeFormPanel::~AnneeFormPanel()
{
    // A field losing its focus while the panel goes would still report.
    for (QLineEdit *field : std::as_const(m_fields))
        field->disconnect(this);
}

// The icon and the title are chosen from isEditing while the band is built, and nothing in this
// class changes them later. The form must therefore be set to "new" or "edit" before the panel is
// created.
QWidget *AnneeFormPanel::header()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("annee_form_header"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the gradient does not spread to the labels and the
    // button inside. arg fills %1 first, then the builder replaces the names in braces. The
    // gradient goes from the full primary colour to the same colour at 80 % opacity.
    band->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#annee_form_header"),
                                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 {primary},stop:1 %1);"
                                                 "border-top-left-radius:{radius.xl};border-top-right-radius:{radius.xl};")
                                      .arg(formCss(formTint(tokens.primary, 0.8))))
                            .build());
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(tokens.spacing.xl, tokens.spacing.lg, tokens.spacing.md, tokens.spacing.lg);
    row->setSpacing(tokens.spacing.md);
    const bool editing = m_form.isEditing();
    auto *icon = new QLabel(band);
    icon->setPixmap(AppIcons::pixmap(editing ? QStringLiteral("edit") : QStringLiteral("plus"), tokens.onPrimary, 24,
                                     devicePixelRatioF()));
    row->addWidget(icon);
    m_title = new QLabel(editing ? t("annees_form_title_edit") : t("annees_form_title_new"), band);
    m_title->setObjectName(QStringLiteral("annee_form_title"));
    m_title->setStyleSheet(StyleSheetBuilder()
                               .plain(QStringLiteral("color:{onPrimary};font-size:{type.title};font-weight:700;background:transparent;"))
                               .build());
    // The title takes all the spare width, which pushes the close button to the right edge.
    row->addWidget(m_title, 1);
    auto *close = new QPushButton(band);
    close->setObjectName(QStringLiteral("annee_form_close"));
    close->setToolTip(t("common_close"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), tokens.onPrimary, 20));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    connect(close, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    row->addWidget(close);
    return band;
}

// Puts a heading with a tinted icon above the content and returns the box around both. The layout
// makes the content a child of that box, so hiding the box hides heading and content together, as
// showChoices does with the months.
QWidget *AnneeFormPanel::section(const QString &title, const QString &icon, const QColor &colour, QWidget *content)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens.spacing.md);
    auto *heading = new QHBoxLayout();
    heading->setSpacing(tokens.spacing.sm);
    auto *square = new QLabel(box);
    // A fixed square around an 18 px icon leaves (32 - 18) / 2 = 7 px on each side, so the
    // headings line up whichever icon they carry.
    square->setFixedSize(32, 32);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(AppIcons::pixmap(icon, colour, 18, devicePixelRatioF()));
    square->setStyleSheet(StyleSheetBuilder()
                              .plain(QStringLiteral("background:%1;border-radius:{radius.md};").arg(formCss(formTint(colour, 0.12))))
                              .build());
    heading->addWidget(square);
    auto *label = new QLabel(title, box);
    label->setWordWrap(true);
    label->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-weight:700;color:{textPrimary};font-size:{type.bodyLarge};")).build());
    heading->addWidget(label, 1);
    layout->addLayout(heading);
    layout->addWidget(content);
    return box;
}

// Builds the name field with its error label under it. There is no signal connection here, unlike
// for the shares: the link to the form is made by bind, under the key AnneeForm::kNom.
QWidget *AnneeFormPanel::nameSection()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens.spacing.xs);
    auto *caption = new QLabel(t("annees_form_name_label"), content);
    caption->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textLabel};font-weight:600;")).build());
    m_name = new QLineEdit(content);
    m_name->setObjectName(AnneeForm::kNom);
    m_name->setPlaceholderText(t("annees_form_name_hint"));
    m_name->addAction(AppIcons::icon(QStringLiteral("calendar"), tokens.textMuted, 18), QLineEdit::LeadingPosition);
    m_name->setStyleSheet(StyleSheetBuilder()
                              .plain(QStringLiteral("QLineEdit{background:{inputFill};border:1px solid {border};"
                                                    "border-radius:{radius.md};padding:8px;color:{textPrimary};}"
                                                    "QLineEdit:focus{border:2px solid {primary};}"))
                              .build());
    m_nameError = new QLabel(content);
    m_nameError->setObjectName(QStringLiteral("nom_error"));
    m_nameError->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{error};font-size:{type.caption};")).build());
    layout->addWidget(caption);
    layout->addWidget(m_name);
    layout->addWidget(m_nameError);
    // Needs both widgets, so it comes after they are made. The key is the same constant that
    // serves as the field's object name.
    bind(&m_form, AnneeForm::kNom, m_name, m_nameError);
    return section(t("annees_form_general_section"), QStringLiteral("info"), tokens.info, content);
}

// Redraws one option for its state; showChoices calls it for both, so that exactly one looks
// selected. The icon and the pill are found by the object names given in modalitySection and used
// without a null test, so the names must match in both places.
void AnneeFormPanel::styleOption(QPushButton *option, const QColor &colour, bool selected)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // A checkable button flips itself when clicked, so its state is set from the form here. Only
    // clicked is connected, so this call does not write back to the form.
    option->setChecked(selected);
    const QColor text = selected ? colour : tokens.textMuted;
    // Selected means a 2 px border in the option's colour over a 10 % tint of it; otherwise 1 px
    // in the neutral border colour over the muted surface. The QLabel part is needed because the
    // texts are child labels, which the button's own rule does not colour.
    option->setStyleSheet(StyleSheetBuilder()
                              .plain(QStringLiteral("QPushButton{background:%1;border:%2px solid %3;border-radius:{radius.lg};}"
                                                    "QLabel{background:transparent;border:none;color:%4;}")
                                         .arg(formCss(selected ? formTint(colour, 0.10) : tokens.surfaceMuted))
                                         .arg(selected ? 2 : 1)
                                         .arg(formCss(selected ? colour : tokens.border), formCss(text)))
                              .build());
    // The option is recognised by its pointer. The icon is drawn again on each call because its
    // colour is part of the pixmap and a style sheet cannot change it.
    const bool byMonth = option == m_byMonth;
    auto *icon = option->findChild<QLabel *>(QStringLiteral("option_icon"));
    icon->setPixmap(AppIcons::pixmap(byMonth ? QStringLiteral("calendar") : QStringLiteral("wallet"), text, 20,
                                     devicePixelRatioF()));
    auto *pill = option->findChild<QLabel *>(QStringLiteral("option_selected"));
    pill->setVisible(selected);
    pill->setStyleSheet(StyleSheetBuilder()
                            .plain(QStringLiteral("QLabel{background:%1;color:{onPrimary};border-radius:{radius.pill};"
                                                  "padding:2px 8px;font-size:{type.caption};font-weight:600;}")
                                       .arg(formCss(colour)))
                            .build());
}

// Builds the two payment options and, below them, the tranche editor. The editor is created in
// both modes and only hidden when paying by month, so showChoices can write to its widgets without
// asking which mode is on.
QWidget *AnneeFormPanel::modalitySection()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens.spacing.md);
    auto *options = new QHBoxLayout();
    options->setSpacing(tokens.spacing.md);
    m_byMonth = new QPushButton(content);
    m_byMonth->setObjectName(QStringLiteral("annee_option_mois"));
    m_byTranche = new QPushButton(content);
    m_byTranche->setObjectName(QStringLiteral("annee_option_tranche"));
    // Both pointers must be set before the loop, because each pass compares its option with
    // m_byMonth to pick the texts.
    for (QPushButton *option : {m_byMonth, m_byTranche}) {
        // Title, kind and the "selected" pill as labels, which wrap on a phone.
        const bool byMonth = option == m_byMonth;
        auto *inner = new QVBoxLayout(option);
        inner->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
        inner->setSpacing(tokens.spacing.xs);
        auto *icon = new QLabel(option);
        // Both options use the same child names. That does not clash because styleOption searches
        // inside one option at a time.
        icon->setObjectName(QStringLiteral("option_icon"));
        auto *title = new QLabel(byMonth ? t("annees_form_by_month") : t("annees_form_by_tranche"), option);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("QLabel{font-weight:700;}"));
        auto *kind = new QLabel(byMonth ? t("annees_form_by_month_hint") : t("annees_form_by_tranche_hint"), option);
        kind->setWordWrap(true);
        auto *pill = new QLabel(t("annees_form_selected"), option);
        pill->setObjectName(QStringLiteral("option_selected"));
        inner->addWidget(icon);
        inner->addWidget(title);
        inner->addWidget(kind);
        inner->addWidget(pill, 0, Qt::AlignLeft);
        // Mouse events pass by the labels to the button, so the whole surface acts as one click
        // target.
        for (QLabel *label : {icon, title, kind, pill})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        option->setCheckable(true);
        option->setCursor(Qt::PointingHandCursor);
        // Equal halves whatever their texts: a phone's width is enough.
        option->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        option->setMinimumWidth(0);
        options->addWidget(option, 1);
    }
    // The click only writes to the form; the new look and the switch between months and tranches
    // are left to showChoices.
    connect(m_byMonth, &QPushButton::clicked, this, [this]() { m_form.setModalitePaiement(AnneeForm::kMois); });
    connect(m_byTranche, &QPushButton::clicked, this, [this]() { m_form.setModalitePaiement(AnneeForm::kTranche); });
    layout->addLayout(options);
    m_tranchesBlock = tranchesContent();
    layout->addWidget(m_tranchesBlock);
    return section(t("annees_form_modality_section"), QStringLiteral("wallet"), SeriesPalette::at(0), content);
}

// Builds the counter and the frame for the shares, but no share rows. m_fields starts empty, so
// the first showChoices finds a size that differs from nombreTranches and has rebuildShares create
// them.
QWidget *AnneeFormPanel::tranchesContent()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor orange = SeriesPalette::at(0);
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("annee_tranches_editor"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens.spacing.sm);
    auto *heading = new QLabel(t("annees_form_tranche_count"), block);
    heading->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-weight:600;color:{textLabel};")).build());
    layout->addWidget(heading);
    auto *counter = new QHBoxLayout();
    counter->setSpacing(tokens.spacing.md);
    // One style for both buttons. The disabled rule shows when showChoices switches a button off
    // at the lowest or highest count.
    const QString buttonStyle = StyleSheetBuilder()
                                    .plain(QStringLiteral("QPushButton{background:%1;border:none;border-radius:{radius.md};"
                                                          "min-width:36px;min-height:36px;}"
                                                          "QPushButton:disabled{background:{surfaceMuted};}")
                                               .arg(formCss(formTint(orange, 0.14))))
                                    .build();
    m_minus = new QPushButton(block);
    m_minus->setObjectName(QStringLiteral("annee_tranche_minus"));
    m_minus->setIcon(AppIcons::icon(QStringLiteral("minus"), orange, 18));
    m_plus = new QPushButton(block);
    m_plus->setObjectName(QStringLiteral("annee_tranche_plus"));
    m_plus->setIcon(AppIcons::icon(QStringLiteral("plus"), orange, 18));
    m_count = new QLabel(block);
    m_count->setObjectName(QStringLiteral("annee_tranche_count"));
    m_count->setAlignment(Qt::AlignCenter);
    // Keeps the plus button from shifting when the number goes from one digit to two, as long as
    // the text fits in 36 px.
    m_count->setMinimumWidth(36);
    m_count->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};")).build());
    for (QPushButton *b : {m_minus, m_plus}) {
        b->setStyleSheet(buttonStyle);
        b->setCursor(Qt::PointingHandCursor);
    }
    counter->addWidget(m_minus);
    counter->addWidget(m_count);
    counter->addWidget(m_plus);
    counter->addStretch(1);
    layout->addLayout(counter);
    layout->addWidget(formCaption(t("annees_form_tranche_limits"), block));
    // Neither button tests the limits in its handler; they rely on showChoices having disabled
    // them at kMinTranches and kMaxTranches.
    connect(m_minus, &QPushButton::clicked, this, [this]() { m_form.removeTranche(); });
    connect(m_plus, &QPushButton::clicked, this, [this]() { m_form.addTranche(); });

    auto *editor = new QWidget(block);
    // showChoices finds the frame by this name and also uses it as a style selector, so all three
    // places have to change together.
    editor->setObjectName(QStringLiteral("annee_shares"));
    editor->setAttribute(Qt::WA_StyledBackground);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
    editorLayout->setSpacing(tokens.spacing.sm);
    auto *title = new QHBoxLayout();
    auto *titleText = new QLabel(t("annees_form_shares_title"), editor);
    titleText->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-weight:600;color:{textLabel};border:none;")).build());
    m_total = new QLabel(editor);
    m_total->setObjectName(QStringLiteral("annee_shares_total"));
    title->addWidget(titleText, 1);
    title->addWidget(m_total);
    editorLayout->addLayout(title);
    // Must hold nothing but share rows, because rebuildShares deletes every direct child widget.
    // Its layout is not a widget and so survives to take the new rows.
    m_sharesHolder = new QWidget(editor);
    m_sharesLayout = new QVBoxLayout(m_sharesHolder);
    m_sharesLayout->setContentsMargins(0, 0, 0, 0);
    m_sharesLayout->setSpacing(tokens.spacing.xs);
    editorLayout->addWidget(m_sharesHolder);
    // Text and button share one container, so the offer to balance the shares appears and
    // disappears with the warning.
    m_warning = new QWidget(editor);
    m_warning->setObjectName(QStringLiteral("annee_shares_warning"));
    auto *warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto *warningText = new QLabel(t("annees_form_shares_must_total"), m_warning);
    warningText->setWordWrap(true);
    warningText->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{error};font-size:{type.small};border:none;")).build());
    m_balance = new QPushButton(t("annees_form_balance"), m_warning);
    m_balance->setObjectName(QStringLiteral("annee_shares_balance"));
    m_balance->setCursor(Qt::PointingHandCursor);
    m_balance->setStyleSheet(StyleSheetBuilder()
                                 .plain(QStringLiteral("QPushButton{background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                                       "border-radius:{radius.sm};padding:4px 10px;font-weight:600;}"))
                                 .build());
    warningRow->addWidget(warningText, 1);
    warningRow->addWidget(m_balance);
    connect(m_balance, &QPushButton::clicked, this, [this]() { m_form.initializeEqualPercentages(); });
    editorLayout->addWidget(m_warning);
    editorLayout->addWidget(formCaption(t("annees_form_shares_caption"), editor));
    layout->addWidget(editor);
    return block;
}

// Cancel, save and the progress bar share one row, and showSubmitting decides which of them are
// seen. With stretches of 1 and 2, the save button gets about twice the width of the cancel
// button.
QWidget *AnneeFormPanel::footer()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, tokens.spacing.sm, 0, 0);
    row->setSpacing(tokens.spacing.md);
    m_cancel = new QPushButton(t("common_cancel"), box);
    m_cancel->setObjectName(QStringLiteral("annee_form_cancel"));
    m_cancel->setStyleSheet(StyleSheetBuilder()
                                .plain(QStringLiteral("QPushButton{background:{card};color:{textLabel};border:1px solid {borderStrong};"
                                                      "border-radius:{radius.md};padding:10px;font-weight:600;}"))
                                .build());
    const bool editing = m_form.isEditing();
    m_save = new QPushButton(editing ? t("common_save") : t("annees_form_create"), box);
    m_save->setObjectName(QStringLiteral("annee_form_save"));
    m_save->setIcon(AppIcons::icon(editing ? QStringLiteral("check") : QStringLiteral("plus"), tokens.onPrimary, 18));
    m_save->setStyleSheet(StyleSheetBuilder()
                              .plain(QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;"
                                                    "border-radius:{radius.md};padding:10px;font-weight:700;}"))
                              .build());
    auto *bar = new QProgressBar(box);
    // An empty range makes the bar a busy indicator, since the length of a submit is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    m_progress = bar;
    row->addWidget(m_cancel, 1);
    row->addWidget(m_save, 2);
    row->addWidget(m_progress, 1);
    connect(m_cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    // save returns a task, which is tied to the panel here. The callback is empty because save
    // itself does what follows the submit.
    connect(m_save, &QPushButton::clicked, this, [this]() { QCoro::connect(save(), this, []() {}); });
    return box;
}

// Replaces all chips by one for each entry of moisDisponibles. The ticks are not read from the
// entries: showChoices sets them at the end from the form, so a selection held there survives a
// reload of the list.
void AnneeFormPanel::rebuildMonths()
{
    qDeleteAll(m_chips);
    // Deleting leaves the old pointers in the list, and showChoices would walk over them.
    m_chips.clear();
    auto *flow = static_cast<FlowLayout *>(m_monthsHolder->layout());
    for (const QVariant &entry : m_controller.moisDisponibles()) {
        const QVariantMap month = entry.toMap();
        const int id = month.value(QStringLiteral("id")).toInt();
        auto *chip = new QPushButton(month.value(QStringLiteral("nom")).toString(), m_monthsHolder);
        // The name also stores the id: month 9 becomes "annee_month_9", and showChoices cuts the
        // prefix off to get 9 back. The prefix has to be the same in both places.
        chip->setObjectName(QStringLiteral("annee_month_") + QString::number(id));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(StyleSheetBuilder()
                                .plain(QStringLiteral("QPushButton{background:{card};border:1px solid {border};border-radius:{radius.pill};"
                                                      "padding:6px 12px;color:{textLabel};font-weight:600;}"
                                                      "QPushButton:checked{border:2px solid {primary};color:{primary};}"))
                                .build());
        // The id is captured by value, because the entry it came from is gone once the loop moves
        // on.
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) { m_form.setMoisSelected(id, on); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    showChoices();
}

// Creates one row for each tranche, with slider i and field i at the same index in their lists.
// The rows are left without values; showChoices, the caller, fills them right afterwards.
void AnneeFormPanel::rebuildShares()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // Direct children only: deleting a row takes its label, slider and field with it. A full
    // search would list those as well and delete them a second time.
    qDeleteAll(m_sharesHolder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_fields.clear();
    m_sliders.clear();
    for (int i = 0; i < m_form.nombreTranches(); ++i) {
        auto *row = new QWidget(m_sharesHolder);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(tokens.spacing.sm);
        // Indices start at 0 and the labels at 1, so row 0 reads as tranche 1.
        auto *label = new QLabel(AppTranslations::trParams(QStringLiteral("annees_card_tranche"),
                                                           {{QStringLiteral("n"), QString::number(i + 1)}}),
                                 row);
        label->setMinimumWidth(64);
        auto *slider = new QSlider(Qt::Horizontal, row);
        // The slider knows whole percentages only; decimals can be entered in the field beside it.
        slider->setRange(0, 100);
        slider->setSingleStep(1);
        auto *field = new QLineEdit(row);
        field->setObjectName(QStringLiteral("annee_share_%1").arg(i));
        field->setAlignment(Qt::AlignCenter);
        // Lets more through than a share may be: 250 can be typed, but typedShare passes it on as
        // 100.
        field->setValidator(new QDoubleValidator(0, 1000, 2, field));
        field->setFixedWidth(60);
        auto *suffix = new QLabel(QStringLiteral("%"), row);
        layout->addWidget(label);
        layout->addWidget(slider, 1);
        layout->addWidget(field);
        layout->addWidget(suffix);
        m_sharesLayout->addWidget(row);
        m_sliders << slider;
        m_fields << field;
        connect(slider, &QSlider::valueChanged, this, [this, i](int value) {
            // Passes on only a real move. A share of 33.3 puts the slider at 33, and a report of
            // 33 must not cut the share down to 33. value(i) gives 0 when the form has no share at
            // that index.
            if (std::lround(m_form.pourcentagesTranches().value(i)) != value)
                m_form.updatePourcentage(i, value);
        });
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            // Marks this field while the form is updated. showChoices can run inside the call, and
            // without the mark a typed "3" would turn into "3.0" under the cursor. The mark is
            // dropped straight after, so later repaints reach the field again.
            m_typing = i;
            m_form.updatePourcentage(i, typedShare(text));
            m_typing = -1;
        });
        connect(field, &QLineEdit::editingFinished, this, [this, i, field]() {
            // Once editing ends, the text is replaced by the form's own value in the usual format:
            // "7" becomes "7.0" if the form holds 7. setText does not emit textEdited, so this
            // does not count as another edit.
            field->setText(shareText(m_form.pourcentagesTranches().value(i)));
        });
    }
}

// Brings everything that depends on the form's choices up to date. It can run as often as needed,
// because it reads from the form and writes to widgets; the one change to the form, the equal
// shares, is put off until later.
void AnneeFormPanel::showChoices()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // Any value other than kTranche is shown as payment by month, so one of the two options is lit
    // in every case.
    const bool tranche = m_form.modalitePaiement() == AnneeForm::kTranche;
    styleOption(m_byMonth, tokens.info, !tranche);
    styleOption(m_byTranche, SeriesPalette::at(0), tranche);
    m_monthsSection->setVisible(!tranche);
    m_tranchesBlock->setVisible(tranche);
    for (QPushButton *chip : std::as_const(m_chips)) {
        const int id = chip->objectName().mid(QStringLiteral("annee_month_").size()).toInt();
        // Without this, setChecked would emit toggled and the handler would write the selection
        // back to the form while it is being read.
        const QSignalBlocker quiet(chip);
        chip->setChecked(m_form.isMoisSelected(id));
    }
    if (tranche && m_form.pourcentagesTranches().size() != m_form.nombreTranches()) {
        // Equal shares once shown: a new year, or stored shares that do not
        // match the count.
        QPointer<AnneeFormPanel> self(this);
        // Queued, so that the form does not change halfway through this method and call it again
        // from inside. Several calls may be waiting by then, or the sizes may have come to match,
        // which is why the test is repeated before anything is overwritten.
        QMetaObject::invokeMethod(this, [self]() {
            if (self && self->m_form.pourcentagesTranches().size() != self->m_form.nombreTranches())
                self->m_form.initializeEqualPercentages();
        }, Qt::QueuedConnection);
    }
    m_count->setText(QString::number(m_form.nombreTranches()));
    m_minus->setEnabled(m_form.nombreTranches() > AnneeForm::kMinTranches);
    m_plus->setEnabled(m_form.nombreTranches() < AnneeForm::kMaxTranches);
    // Has to come before the loop below, which counts by m_fields and expects a slider for each
    // field.
    if (m_fields.size() != m_form.nombreTranches())
        rebuildShares();
    const QList<double> &shares = m_form.pourcentagesTranches();
    for (int i = 0; i < m_fields.size(); ++i) {
        // value(i) gives 0 beyond the end of the list: with three rows and no shares yet, each row
        // shows 0.0 until the queued call has run.
        const double share = shares.value(i);
        const QSignalBlocker quietSlider(m_sliders.at(i));
        // Rounds to the slider's whole steps, so 33.3 stands at 33. The blocker above keeps this
        // move from being taken for the user's.
        m_sliders.at(i)->setValue(int(std::lround(std::clamp(share, 0.0, 100.0))));
        if (i != m_typing)
            m_fields.at(i)->setText(shareText(share));
    }
    const bool valid = m_form.isPourcentagesValid();
    const QColor colour = totalColor();
    // The rounding concerns the text alone: a total of 99.96 reads "100.0%", while the colour and
    // the warning follow isPourcentagesValid.
    m_total->setText(QString::number(m_form.totalPourcentages(), 'f', 1) + QStringLiteral("%"));
    m_total->setStyleSheet(StyleSheetBuilder()
                               .plain(QStringLiteral("color:{onPrimary};background:%1;border-radius:{radius.pill};padding:2px 10px;"
                                                     "font-weight:700;")
                                          .arg(formCss(colour)))
                               .build());
    // The frame takes the badge's colour. The rule names the frame, so the widgets inside do not
    // get a border of their own from it.
    m_tranchesBlock->findChild<QWidget *>(QStringLiteral("annee_shares"))
        ->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#annee_shares"),
                                  QStringLiteral("border:1px solid %1;border-radius:{radius.lg};").arg(formCss(colour)))
                            .build());
    m_warning->setVisible(!valid);
}

QColor AnneeFormPanel::totalColor() const
{
    const ThemeTokens &tokens = ThemeTokens::current();
    return m_form.isPourcentagesValid() ? tokens.success : tokens.error;
}

// With the save button hidden, a second click cannot start another submit. The header's close
// button stays in view, so the panel may be gone before the submit ends.
void AnneeFormPanel::showSubmitting(bool submitting)
{
    m_cancel->setVisible(!submitting);
    m_save->setVisible(!submitting);
    m_progress->setVisible(submitting);
}

// An invalid form ends the coroutine before anything is sent, and the dialog stays open for
// corrections.
QCoro::Task<void> AnneeFormPanel::save()
{
    if (!validate())
        co_return;
    QPointer<AnneeFormPanel> self(this);
    // The panel can be destroyed during this wait. Afterwards self has to be tested before any
    // member is touched.
    co_await m_controller.submitForm();
    if (!self)
        co_return;
    // Closed after every attempt, only if its dialog is still the one open.
    WindowOverlay *dialog = WindowOverlay::topDialog();
    // When the top dialog is another one, or none is open, nothing is closed. The empty result
    // tells the opener nothing about how the submit went.
    if (dialog && dialog->isAncestorOf(self))
        dialog->closeWith(QVariant());
}

// The controller is passed by reference and the builder keeps its address, so it must outlive the
// dialog and not just this call.
QCoro::Task<void> AnneeFormPanel::open(AnneeApiController &controller, QWidget *window)
{
    AnneeApiController *target = &controller;
    AppFormDialog::Options options;
    options.maxWidth = 550;
    // Default margins are zero, which lets the coloured header fill the dialog up to its edges.
    options.padding = QMargins();
    // The parent offered is ignored: the panel is created without one and handed back to the
    // dialog code.
    std::function<QWidget *(QWidget *)> builder = [target](QWidget *) { return new AnneeFormPanel(*target); };
    co_await showAppFormDialog(std::move(builder), options, window);
}

} // namespace app
