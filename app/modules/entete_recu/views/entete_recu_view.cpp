/*
 * Lays out the editing page and switches it between a spinner, an error with a retry button and
 * the editor itself. The editor has a preview column and a settings column, which arrange() moves
 * between two scroll areas side by side and one shared scroll area as the width changes. User
 * actions go straight to the controller; its signals lead back to three separate refreshes, for
 * the page face, the preview group and the save bar. The preview refresh is queued and merged, the
 * other two run at once. The columns have to be built before the first arrange(), and the widgets
 * before the first refresh.
 */
#include "app/modules/entete_recu/views/entete_recu_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/entete_recu_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/entete_recu/bindings/entete_recu_binding.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/modules/entete_recu/views/entete_recu_canvas.h"
#include "app/modules/entete_recu/views/entete_recu_panels.h"
#include "app/modules/entete_recu/views/entete_recu_toolbar.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/state_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The texts are fetched once for fixed labels. The subtitle, the applicability text and the save
// caption are fetched again whenever their refresh runs.
QString enteteViewText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A resizable content widget follows the width of the viewport, which is what makes the wrapping
// labels and chip rows reflow. As the horizontal bar is off, content has to fit that width; only
// the height scrolls.
QScrollArea *enteteViewScroll(QWidget *parent, const char *name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Wrapping is on because these hints sit in narrow columns and cards. Some callers pass an empty
// text and set it later in a refresh.
QLabel *enteteViewSmall(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(EnteteRecuPalette::hintGrey().name()));
    return label;
}

} // namespace

// Without a controller from the caller, the page takes the one the binding provides. The accent is
// read once here and passed on to the toolbar, the canvas and the panels, so these share one
// colour for the life of the page.
EnteteRecuView::EnteteRecuView(EnteteRecuController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : EnteteRecuBinding::ensureController())
    , m_accent(appColors().primary())
{
    setObjectName(QStringLiteral("entete_recu_view"));
    m_faces = new QStackedLayout(this);

    m_spinner = new QWidget(this);
    m_spinner->setObjectName(QStringLiteral("entete_recu_spinner"));
    auto *spin = new QVBoxLayout(m_spinner);
    auto *bar = new QProgressBar(m_spinner);
    // A range of 0 to 0 turns the bar into Qt's busy indicator, as the loading has no measurable
    // progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(120);
    spin->addStretch(1);
    spin->addWidget(bar, 0, Qt::AlignHCenter);
    spin->addStretch(1);
    m_faces->addWidget(m_spinner);

    m_error = new StateView(StateView::Kind::Error, enteteViewText("common_error"), QString(), this);
    m_error->setObjectName(QStringLiteral("entete_recu_error"));
    // Retry starts the same load again. Its completion callback is empty because the change of
    // face comes from the controller's signals through refreshPage().
    m_error->setAction(enteteViewText("common_retry"), [this]() {
        if (m_controller)
            m_controller->whenDone(m_controller->load(), []() {});
    });
    m_faces->addWidget(m_error);

    m_editor = new QWidget(this);
    m_editor->setObjectName(QStringLiteral("entete_recu_editor"));
    auto *editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(0);
    auto *body = new QWidget(m_editor);
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // Three scroll areas share the row, but arrange() shows either the first two with the divider
    // or the third alone. The stretches 5 and 6 divide the wide layout: of 1101 pixels the divider
    // takes 1, the preview about 500 and the settings about 600.
    m_leftScroll = enteteViewScroll(body, "entete_recu_preview_scroll");
    m_rightScroll = enteteViewScroll(body, "entete_recu_editor_scroll");
    m_singleScroll = enteteViewScroll(body, "entete_recu_single_scroll");
    m_divider = new QFrame(body);
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background:%1;").arg(EnteteRecuPalette::hairline().name()));
    columns->addWidget(m_leftScroll, 5);
    columns->addWidget(m_divider);
    columns->addWidget(m_rightScroll, 6);
    columns->addWidget(m_singleScroll, 1);
    // The holder gets its layout before it is handed to the scroll area, which Qt asks for if the
    // content is to size itself properly. The scroll area then owns the holder.
    m_singleHolder = new QWidget();
    m_singleLayout = new QVBoxLayout(m_singleHolder);
    m_singleLayout->setSpacing(16);
    m_singleScroll->setWidget(m_singleHolder);
    // Both columns are created without a parent and belong to no scroll area yet. The first
    // arrange() below places them, so they have to exist by then.
    m_previewColumn = buildPreviewColumn();
    m_editorColumn = buildEditorColumn();
    editor->addWidget(body, 1);
    editor->addWidget(buildSaveBar());
    m_faces->addWidget(m_editor);

    // The save bar listens to permissions as well as to saving, since both decide whether the
    // button is enabled. Only previewChanged goes through the queue, because one edit may signal
    // it several times and its refresh restyles many widgets.
    if (m_controller) {
        connect(m_controller, &EnteteRecuController::loadingChanged, this, &EnteteRecuView::refreshPage);
        connect(m_controller, &EnteteRecuController::stateChanged, this, &EnteteRecuView::refreshPage);
        connect(m_controller, &EnteteRecuController::savingChanged, this, &EnteteRecuView::refreshSaveBar);
        connect(m_controller, &ControllerBase::permissionsChanged, this, &EnteteRecuView::refreshSaveBar);
        connect(m_controller, &EnteteRecuController::previewChanged, this, &EnteteRecuView::schedulePreviewRefresh);
    }
    // The first call places the columns for whatever width the page has now; resizeEvent()
    // corrects it later. The three refreshes follow because the controller may have been loaded
    // before this page existed, in which case no signal would come to fill it.
    arrange(width());
    refreshPage();
    refreshPreviewGroup();
    refreshSaveBar();
}

EnteteRecuView::~EnteteRecuView() = default;

// The toolbar and the canvas get the same controller and do not know each other: a selection made
// in one reaches the other through the controller. The column has no parent, since arrange()
// decides where it goes.
QWidget *EnteteRecuView::buildPreviewColumn()
{
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("entete_recu_preview_column"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->setSpacing(10);
    auto *icon = AppIcons::label(QStringLiteral("eye"), QStringLiteral("primary"), 20, column);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;")
                            .arg(StyleSheetBuilder::css(EnteteRecuPalette::tint(m_accent, 0.1))));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(enteteViewText("entete_recu_preview_title"), column);
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;"));
    texts->addWidget(title);
    // Left empty here. refreshPreviewGroup() fills it, as its wording depends on whether the style
    // applies.
    m_previewSubtitle = enteteViewSmall(QString(), column);
    m_previewSubtitle->setObjectName(QStringLiteral("entete_recu_preview_subtitle"));
    texts->addWidget(m_previewSubtitle);
    header->addLayout(texts, 1);
    layout->addLayout(header);
    m_toolbar = new EnteteRecuToolbar(m_controller, column);
    m_toolbar->setAccent(m_accent);
    layout->addWidget(m_toolbar);
    m_canvas = new EnteteRecuCanvas(m_controller, column);
    m_canvas->setAccent(m_accent);
    layout->addWidget(m_canvas);
    // The scroll area stretches the column to at least its own height. This takes up the spare
    // room, so the header, toolbar and canvas stay together at the top.
    layout->addStretch(1);
    return column;
}

// Stacks the fixed cards above the panels. The cards are brought up to date by
// refreshPreviewGroup(); for the panels this view only supplies the controller and the accent and
// calls no refresh on them.
QWidget *EnteteRecuView::buildEditorColumn()
{
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("entete_recu_editor_column"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    auto *intro = new QLabel(enteteViewText("entete_recu_page_subtitle"), column);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(buildApplicabilityCard());
    layout->addWidget(buildModeCards());
    layout->addWidget(buildQuickActions());
    m_panels = new EnteteRecuPanels(m_controller, column);
    m_panels->setAccent(m_accent);
    layout->addWidget(m_panels);
    layout->addSpacing(24);
    layout->addStretch(1);
    return column;
}

// Holds two independent settings, the on/off switch and the document type. The icon, the
// explaining text, the frame colour and the checked chip are left open here and follow from the
// style in refreshPreviewGroup(), which also decides whether the warning shows.
QWidget *EnteteRecuView::buildApplicabilityCard()
{
    m_applicability = new QFrame();
    m_applicability->setObjectName(QStringLiteral("entete_recu_applicability"));
    auto *layout = new QVBoxLayout(m_applicability);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto *row = new QHBoxLayout();
    m_applicabilityIcon = new QLabel(m_applicability);
    row->addWidget(m_applicabilityIcon);
    auto *title = new QLabel(enteteViewText("entete_recu_applicability_title"), m_applicability);
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    title->setWordWrap(true);
    row->addWidget(title, 1);
    m_applicableSwitch = new QCheckBox(m_applicability);
    m_applicableSwitch->setObjectName(QStringLiteral("entete_recu_applicable_switch"));
    // The signal toggled fires for changes made in code too, so any place that sets this switch
    // from the style has to block its signals first.
    connect(m_applicableSwitch, &QCheckBox::toggled, this, [this](bool on) { m_controller->setIsApplicable(on); });
    row->addWidget(m_applicableSwitch);
    layout->addLayout(row);
    m_applicabilityText = enteteViewSmall(QString(), m_applicability);
    m_applicabilityText->setObjectName(QStringLiteral("entete_recu_applicability_text"));
    layout->addWidget(m_applicabilityText);
    layout->addWidget(new QLabel(enteteViewText("entete_recu_document_type"), m_applicability));
    auto *chips = new QWidget(m_applicability);
    auto *flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, const char *>> types{{QStringLiteral("recu"), "entete_recu_type_recu"},
                                                        {QStringLiteral("carte"), "entete_recu_type_carte"},
                                                        {QStringLiteral("autre"), "entete_recu_type_autre"}};
    for (const auto &[type, key] : types) {
        auto *chip = new QPushButton(enteteViewText(key), chips);
        chip->setObjectName(QStringLiteral("entete_recu_type_") + type);
        chip->setCheckable(true);
        chip->setProperty("type", type);
        // The type is captured by value because the list it comes from ends with this function.
        // The same value is stored as a property, which the refresh compares with the style's
        // document type.
        connect(chip, &QPushButton::clicked, this, [this, type]() { m_controller->setDocumentType(type); });
        m_typeChips << chip;
        flow->addWidget(chip);
    }
    layout->addWidget(chips);
    m_typeWarning = new QLabel(enteteViewText("entete_recu_type_not_recu_hint"), m_applicability);
    m_typeWarning->setObjectName(QStringLiteral("entete_recu_type_warning"));
    m_typeWarning->setWordWrap(true);
    m_typeWarning->setStyleSheet(QStringLiteral("color:%1;").arg(EnteteRecuPalette::warning().name()));
    layout->addWidget(m_typeWarning);
    return m_applicability;
}

// Builds two large buttons with labels inside instead of a button text, since a push button does
// not wrap its own text. Their selected look is applied later by refreshPreviewGroup().
QWidget *EnteteRecuView::buildModeCards()
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto card = [&](const char *name, const char *titleKey, const char *descKey, const QString &mode) {
        // The texts wrap inside the card, so a narrow page keeps both cards.
        auto *button = new QPushButton(row);
        button->setObjectName(QString::fromLatin1(name));
        // A push button takes its size hint from its own text, which is empty here, and not from
        // the layout inside it. The minimum height is therefore what gives the title and the
        // description their room.
        button->setMinimumHeight(96);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *inside = new QVBoxLayout(button);
        inside->setContentsMargins(10, 8, 10, 8);
        inside->setSpacing(2);
        auto *title = new QLabel(enteteViewText(titleKey), button);
        // refreshPreviewGroup() finds the title by this name to recolour it, so the name has to be
        // the same in both places. Both cards can use it because the search starts from one card.
        title->setObjectName(QStringLiteral("entete_recu_mode_title"));
        title->setWordWrap(true);
        // Mouse events pass by the label to the button beneath, so hover, press and click work
        // over the whole card, text included.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *desc = enteteViewSmall(enteteViewText(descKey), button);
        desc->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(title);
        inside->addWidget(desc);
        inside->addStretch(1);
        connect(button, &QPushButton::clicked, this, [this, mode]() { m_controller->setMode(mode); });
        layout->addWidget(button, 1);
        return button;
    };
    // The first two arguments look alike but serve different ends: one is the object name, the
    // other the translation key of the title. The last is the mode stored in the style, and for
    // the banner card that value is "image".
    m_builderCard = card("entete_recu_mode_builder", "entete_recu_mode_builder", "entete_recu_mode_builder_desc",
                         QStringLiteral("builder"));
    m_bannerCard = card("entete_recu_mode_banner", "entete_recu_mode_banner", "entete_recu_mode_banner_desc",
                        QStringLiteral("image"));
    return row;
}

// The style rule is tied to the object name, so the fill stays on the panel and does not reach the
// labels within. The hint has the stretch, which pushes the preset button to the right edge.
QWidget *EnteteRecuView::buildQuickActions()
{
    auto *panel = new QFrame();
    panel->setObjectName(QStringLiteral("entete_recu_quick_actions"));
    panel->setStyleSheet(QStringLiteral("QFrame#entete_recu_quick_actions{background:%1;border-radius:10px;}")
                             .arg(EnteteRecuPalette::lightFill().name()));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(AppIcons::label(QStringLiteral("lightbulb"), QStringLiteral("primary"), 20, panel));
    layout->addWidget(enteteViewSmall(enteteViewText("entete_recu_quick_hint"), panel), 1);
    auto *preset = new QPushButton(enteteViewText("entete_recu_guinee_preset_short"), panel);
    preset->setObjectName(QStringLiteral("entete_recu_preset"));
    preset->setIcon(AppIcons::icon(QStringLiteral("sparkles"), m_accent, 16));
    connect(preset, &QPushButton::clicked, this, [this]() { m_controller->applyGuineePreset(); });
    layout->addWidget(preset);
    return panel;
}

// The bar sits below the scroll areas and not inside one, so it stays in view while the columns
// scroll. The button is made without caption or icon; refreshSaveBar() sets both together with its
// enabled state.
QWidget *EnteteRecuView::buildSaveBar()
{
    auto *bar = new QFrame(m_editor);
    bar->setObjectName(QStringLiteral("entete_recu_save_bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#entete_recu_save_bar{background:%1;border-top:1px solid %2;}")
                           .arg(EnteteRecuPalette::paper().name(), EnteteRecuPalette::hairline().name()));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(enteteViewSmall(enteteViewText("entete_recu_save_hint"), bar), 1);
    m_saveButton = new QPushButton(bar);
    m_saveButton->setObjectName(QStringLiteral("entete_recu_save"));
    // The style needs its own disabled rule. With a custom background the native greying is gone,
    // and the button would look the same while it cannot be clicked.
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                               "padding:9px 18px;font-weight:700;}"
                                               "QPushButton:disabled{background:%3;}")
                                    .arg(StyleSheetBuilder::css(m_accent), EnteteRecuPalette::paper().name(),
                                         EnteteRecuPalette::outline().name()));
    // The callback is empty because the button follows savingChanged, both when the save starts
    // and when it ends.
    connect(m_saveButton, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->whenDone(m_controller->save(), []() {});
    });
    layout->addWidget(m_saveButton);
    return bar;
}

void EnteteRecuView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// Chooses between two columns and one, and moves the existing column widgets instead of building
// new ones, so typed text and selections in them survive a resize. A width equal to the limit
// already counts as wide.
void EnteteRecuView::arrange(int width)
{
    const bool two = width >= EnteteRecuPalette::twoColumnWidth();
    const bool compact = ResponsiveLayout::isMobile(width);
    // Most resizes stay on the same side of the limit, and then only the margins can change. The
    // m_arranged flag lets the very first call through, as m_twoColumns has no meaning before the
    // columns have been placed.
    if (m_arranged && two == m_twoColumns) {
        m_singleLayout->setContentsMargins(compact ? 0 : 8, 0, compact ? 0 : 8, 0);
        return;
    }
    m_arranged = true;
    m_twoColumns = two;
    if (two) {
        // The shared layout gives the columns up before the scroll areas take ownership. On a
        // first call in the wide layout they are not in it yet, and removing a widget that a
        // layout does not hold does nothing.
        m_singleLayout->removeWidget(m_previewColumn);
        m_singleLayout->removeWidget(m_editorColumn);
        m_leftScroll->setWidget(m_previewColumn);
        m_rightScroll->setWidget(m_editorColumn);
    } else {
        // takeWidget() hands the column back without deleting it, so it can go into the shared
        // layout. The test covers a first call in the narrow layout, when the scroll areas are
        // still empty.
        if (m_leftScroll->widget())
            m_leftScroll->takeWidget();
        if (m_rightScroll->widget())
            m_rightScroll->takeWidget();
        m_singleLayout->addWidget(m_previewColumn);
        m_singleLayout->addWidget(m_editorColumn);
        // Taking a widget out of a scroll area removes its parent, and Qt hides a widget whose
        // parent changes. Without show() the columns would stay invisible in the shared layout.
        m_previewColumn->show();
        m_editorColumn->show();
    }
    // The columns have a margin of 16 themselves, so the content starts 8 + 16 = 24 pixels from
    // the side in the ordinary narrow layout and 16 on a mobile width.
    m_singleLayout->setContentsMargins(compact ? 0 : 8, 0, compact ? 0 : 8, 0);
    m_leftScroll->setVisible(two);
    m_rightScroll->setVisible(two);
    m_divider->setVisible(two);
    m_singleScroll->setVisible(!two);
}

// Loading wins over an old error, so a retry shows the spinner at once. An error takes over the
// page only while ecoleNom is still empty; once it is filled, a later error message leaves the
// editor and the user's changes on screen.
void EnteteRecuView::refreshPage()
{
    if (!m_controller)
        return;
    if (m_controller->isLoading()) {
        m_faces->setCurrentWidget(m_spinner);
    } else if (!m_controller->errorMessage().isEmpty() && m_controller->ecoleNom().isEmpty()) {
        // The message is set before the face is shown, so the text of an earlier error does not
        // appear first.
        m_error->setMessage(m_controller->errorMessage());
        m_faces->setCurrentWidget(m_error);
    } else {
        m_faces->setCurrentWidget(m_editor);
    }
}

// Merges the signals of one event loop turn into one refresh. Clearing the flag before the work
// starts lets a change that arrives during it queue the next one, and the timer is dropped if the
// page is deleted first.
void EnteteRecuView::schedulePreviewRefresh()
{
    if (m_previewQueued)
        return;
    m_previewQueued = true;
    QTimer::singleShot(0, this, [this]() {
        m_previewQueued = false;
        refreshPreviewGroup();
    });
}

// Updates what depends on the style outside the toolbar, canvas and panels. Two conditions are
// kept apart: appliesToDocument() governs the subtitle, the toolbar, the card's colour and its
// icon, while isApplicable governs the switch and the text beside it.
void EnteteRecuView::refreshPreviewGroup()
{
    if (!m_controller)
        return;
    const EnteteRecuStyle &style = m_controller->style();
    const bool applies = style.appliesToDocument();
    m_previewSubtitle->setText(
        enteteViewText(applies ? "entete_recu_canvas_hint" : "entete_recu_preview_classic_hint"));
    m_toolbar->setVisible(applies);

    // One colour drives the card's fill, border and icon, so they change together between the
    // accent and the warning colour.
    const QColor frame = applies ? m_accent : EnteteRecuPalette::warning();
    m_applicability->setStyleSheet(QStringLiteral("QFrame#entete_recu_applicability{background:%1;border:1px solid %2;"
                                                  "border-radius:12px;}")
                                       .arg(StyleSheetBuilder::css(EnteteRecuPalette::tint(frame, 0.06)),
                                            StyleSheetBuilder::css(EnteteRecuPalette::tint(frame, 0.5))));
    m_applicabilityIcon->setPixmap(
        AppIcons::pixmap(applies ? QStringLiteral("check") : QStringLiteral("info"), frame, 20));
    {
        // Without the blocker, setting the switch would fire toggled and send the value just read
        // back to the controller as if the user had changed it.
        const QSignalBlocker block(m_applicableSwitch);
        m_applicableSwitch->setChecked(style.isApplicable);
    }
    m_applicabilityText->setText(
        enteteViewText(style.isApplicable ? "entete_recu_applicability_on" : "entete_recu_applicability_off"));
    // Exactly the chip whose type equals the style's is checked, and a type that none of them
    // carries leaves them all unchecked. The chips act on clicked, which setChecked() does not
    // emit, so they need no blocker.
    for (QPushButton *chip : m_typeChips)
        chip->setChecked(chip->property("type").toString() == style.documentType);
    // The warning needs the switch on and a type other than "recu". With the switch on and "carte"
    // it shows; with the switch off it stays hidden for every type.
    m_typeWarning->setVisible(style.isApplicable && style.documentType != QLatin1String("recu"));

    // Any mode other than "image" selects the builder card, so one of the two cards is marked even
    // for an unexpected value.
    const bool image = style.mode == QLatin1String("image");
    auto styleMode = [this](QPushButton *card, bool selected) {
        card->setProperty("selected", selected);
        card->setStyleSheet(QStringLiteral("QPushButton{border-radius:12px;border:%1 solid %2;background:%3;}")
                                .arg(selected ? QStringLiteral("2px") : QStringLiteral("1px"),
                                     StyleSheetBuilder::css(selected ? m_accent : EnteteRecuPalette::outline()),
                                     StyleSheetBuilder::css(selected ? EnteteRecuPalette::tint(m_accent, 0.08)
                                                                     : EnteteRecuPalette::paper())));
        // The title has a style sheet of its own, so its colour has to be set on the label itself.
        // The transparent background lets the card's tint show through behind the text.
        if (auto *title = card->findChild<QLabel *>(QStringLiteral("entete_recu_mode_title")))
            title->setStyleSheet(QStringLiteral("font-weight:700;color:%1;background:transparent;")
                                     .arg(StyleSheetBuilder::css(selected ? m_accent : EnteteRecuPalette::darkGrey())));
    };
    styleMode(m_builderCard, !image);
    styleMode(m_bannerCard, image);
}

// Runs when saving starts or ends and when permissions change. Caption, icon and enabled state are
// set together from one reading of isSaving(), so they cannot disagree.
void EnteteRecuView::refreshSaveBar()
{
    if (!m_controller)
        return;
    const bool saving = m_controller->isSaving();
    m_saveButton->setText(saving ? QStringLiteral("...") : enteteViewText("entete_recu_save"));
    m_saveButton->setIcon(saving ? AppIcons::icon(QStringLiteral("refresh"), EnteteRecuPalette::paper(), 16)
                                 : AppIcons::icon(QStringLiteral("save"), EnteteRecuPalette::paper(), 16));
    // Both conditions are needed: a user without edit rights cannot save, and during a save the
    // disabled button keeps a second click from starting another.
    m_saveButton->setEnabled(m_controller->canEdit() && !saving);
}

} // namespace app
