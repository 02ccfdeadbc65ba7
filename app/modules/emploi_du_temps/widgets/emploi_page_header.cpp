/*
 * Displays the current timetable selection in a coloured banner and offers the means to change
 * class or reload. The controller's signals refresh the chips, the counter and the picker, each
 * read again from the controller, so no copy of the selection is kept. The widgets are created
 * once; arrange places them in one of three layouts according to the window's width, and restyles
 * them because font sizes depend on the layout. Changes that may alter the height end in
 * followNewHeight, which passes them on to the parent.
 */
#include "app/modules/emploi_du_temps/widgets/emploi_page_header.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/constants/timetable_palette.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QToolButton>

namespace app {

namespace {

// Applies to the wide arrangement; in the other two the picker stretches over the space left
// beside the refresh button.
constexpr int kHeaderPickerWidth = 220;

// Builds an icon followed by a wrapping text. The text label is found again by its object name, in
// setEmploiChipText, emploiChipText and arrange, so that name must stay the same in all of them.
QFrame *makeEmploiHeaderChip(QWidget *parent, const QString &iconName)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("emploi_header_chip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    auto *icon = new QLabel(chip);
    icon->setPixmap(AppIcons::pixmap(iconName, ThemeTokens::current().onPrimary, 14, chip->devicePixelRatioF()));
    // A pixmap does not say which icon it came from, so the name is kept beside it as a property.
    icon->setProperty("iconName", iconName);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(chip);
    text->setObjectName(QStringLiteral("emploi_header_chip_text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return chip;
}

void setEmploiChipText(QFrame *chip, const QString &text)
{
    if (auto *label = chip->findChild<QLabel *>(QStringLiteral("emploi_header_chip_text")))
        label->setText(text);
}

QString emploiChipText(const QFrame *chip)
{
    const auto *label = chip->findChild<QLabel *>(QStringLiteral("emploi_header_chip_text"));
    return label ? label->text() : QString();
}

// The accent taken 28 % of the way to black.
QColor emploiGradientEnd(const QColor &accent)
{
    // Each channel keeps 72 % of its value, so a channel of 200 becomes 144. The alpha is not
    // passed on: the result is opaque.
    return QColor::fromRgbF(accent.redF() * 0.72f, accent.greenF() * 0.72f, accent.blueF() * 0.72f);
}

// Gives 0 for a missing id or one that is not a number, and trims spaces first: " 7 " gives 7.
// Callers must therefore treat 0 as no usable id.
qint64 emploiClasseId(const Classe &classe)
{
    if (!classe.id)
        return 0;
    bool ok = false;
    const qint64 id = classe.id->trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

EmploiPageHeader::EmploiPageHeader(EmploiDuTempsController &controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("emploi_header"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Owns the widgets that arrange moves about. Because they stay its children, its layout can be
    // replaced without creating them again.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("emploi_header_body"));
    outer->addWidget(m_body);

    m_icon = new QLabel(m_body);
    m_icon->setObjectName(QStringLiteral("emploi_header_icon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(48, 48);
    m_title = new QLabel(t("nav_emploi_du_temps"), m_body);
    m_title->setObjectName(QStringLiteral("emploi_header_title"));
    m_title->setWordWrap(true);

    m_chips = new QWidget(m_body);
    m_chips->setObjectName(QStringLiteral("emploi_header_chips"));
    auto *flow = new FlowLayout(m_chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    m_weekChip = makeEmploiHeaderChip(m_chips, QStringLiteral("clock"));
    setEmploiChipText(m_weekChip, t("emploi_header_subtitle"));
    m_classeChip = makeEmploiHeaderChip(m_chips, QStringLiteral("school"));
    m_teacherChip = makeEmploiHeaderChip(m_chips, QStringLiteral("user"));
    flow->addWidget(m_weekChip);
    flow->addWidget(m_classeChip);
    flow->addWidget(m_teacherChip);

    m_counter = new QFrame(m_body);
    m_counter->setObjectName(QStringLiteral("emploi_header_counter"));
    // A plain QBoxLayout, since its direction can be changed later: arrange puts the number beside
    // its label or above it.
    auto *counterLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_counter);
    counterLayout->setContentsMargins(12, 6, 12, 6);
    counterLayout->setSpacing(6);
    m_counterNumber = new QLabel(m_counter);
    m_counterNumber->setObjectName(QStringLiteral("emploi_header_counter_number"));
    m_counterLabel = new QLabel(t("emploi_header_cours_label"), m_counter);
    m_counterLabel->setObjectName(QStringLiteral("emploi_header_counter_label"));
    counterLayout->addWidget(m_counterNumber, 0, Qt::AlignCenter);
    counterLayout->addWidget(m_counterLabel, 0, Qt::AlignCenter);

    m_picker = new QToolButton(m_body);
    m_picker->setObjectName(QStringLiteral("emploi_header_picker"));
    m_picker->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_picker->setCursor(Qt::PointingHandCursor);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_refresh = new QToolButton(m_body);
    m_refresh->setObjectName(QStringLiteral("emploi_header_refresh"));
    m_refresh->setToolTip(t("emploi_refresh_tooltip"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedSize(40, 40);

    connect(m_picker, &QToolButton::clicked, this, &EmploiPageHeader::openPicker);
    connect(m_refresh, &QToolButton::clicked, this, [this]() { m_controller.refreshData(); });
    // A new selection can change the class or teacher named, the number of courses and the
    // picker's text, so all three are refreshed.
    connect(&controller, &EmploiDuTempsController::selectionChanged, this, [this]() {
        refreshChips();
        refreshCounter();
        refreshPicker();
    });
    // The selection holds an id, not a name; once the classes arrive or are renamed, the chip and
    // the picker must look the name up again.
    connect(&controller, &EmploiDuTempsController::classesChanged, this, [this]() {
        refreshChips();
        refreshPicker();
    });
    connect(&controller, &EmploiDuTempsController::coursChanged, this, &EmploiPageHeader::refreshCounter);
    connect(&controller, &EmploiDuTempsController::permissionsChanged, this, &EmploiPageHeader::refreshPicker);
    refreshChips();
    refreshCounter();
    refreshPicker();
    // Gives the body its first layout. The width may not be final yet, which is why showing and
    // resizing run it again.
    arrange();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QStringList EmploiPageHeader::chipTexts() const
{
    QStringList texts;
    for (const QFrame *chip : {m_weekChip, m_classeChip, m_teacherChip})
        if (!chip->isHidden())
            texts << emploiChipText(chip);
    return texts;
}

QString EmploiPageHeader::counterText() const
{
    // Without a selection the counter is hidden and the text is empty, although the number label
    // may still hold a value.
    return m_counter->isHidden() ? QString() : m_counterNumber->text();
}

QString EmploiPageHeader::pickerText() const
{
    // Includes the arrow that refreshPicker adds after the name.
    return m_picker->text();
}

// Lists the classes that can be chosen, in the controller's order. Ids below 1 are left out, and
// of several classes with the same id the first is kept: "3", "x", " 3 ", "5" gives 3 and 5.
// refreshPicker and openPicker share this list, so the button names a class the sheet also offers.
QList<EmploiPageHeader::PickerClass> EmploiPageHeader::pickerClasses() const
{
    QList<PickerClass> offered;
    QSet<qint64> seen;
    for (const Classe &classe : m_controller.classes()) {
        const qint64 id = emploiClasseId(classe);
        if (id < 1 || seen.contains(id))
            continue;
        seen.insert(id);
        offered.append({id, classe.nom});
    }
    return offered;
}

void EmploiPageHeader::refreshChips()
{
    // A selected teacher takes precedence: the class chip is then emptied and hidden, and the
    // teacher chip is shown instead.
    const bool teacherMode = m_controller.selectedEnseignantId().has_value();
    QString classeNom;
    if (!teacherMode && m_controller.selectedClasseId()) {
        for (const Classe &classe : m_controller.classes()) {
            // The extra test on the id keeps a class without one, which converts to 0, from
            // matching a selected id of 0.
            if (emploiClasseId(classe) == *m_controller.selectedClasseId() && classe.id) {
                classeNom = classe.nom;
                break;
            }
        }
    }
    setEmploiChipText(m_classeChip, classeNom);
    // An id not found among the loaded classes leaves the name empty, so no blank chip appears
    // while the list is still missing.
    m_classeChip->setHidden(classeNom.isEmpty());
    // A teacher can be selected by id with no name known; the generic word then fills the chip.
    const QString teacher = m_controller.selectedEnseignantNom().isEmpty() ? t("emploi_enseignant")
                                                                           : m_controller.selectedEnseignantNom();
    setEmploiChipText(m_teacherChip, teacher);
    m_teacherChip->setHidden(!teacherMode);
    // Other texts can wrap the chips onto more or fewer rows, so the holder's size hint has to be
    // asked for again before the header's.
    m_chips->updateGeometry();
    followNewHeight();
}

void EmploiPageHeader::refreshCounter()
{
    // Either kind of selection is enough: a class's and a teacher's timetable both have courses to
    // count.
    const bool selected = m_controller.selectedClasseId() || m_controller.selectedEnseignantId();
    m_counter->setHidden(!selected);
    m_counterNumber->setText(QString::number(m_controller.cours().size()));
}

void EmploiPageHeader::refreshPicker()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    QString text;
    QString icon;
    if (m_controller.selectedEnseignantId()) {
        icon = QStringLiteral("user");
        text = m_controller.selectedEnseignantNom().isEmpty() ? t("emploi_enseignant")
                                                              : m_controller.selectedEnseignantNom();
    } else {
        icon = QStringLiteral("school");
        text = t("emploi_select");
        // The prompt set above stays in place when the selected id is not in the offered list.
        if (const auto selected = m_controller.selectedClasseId()) {
            for (const PickerClass &offered : pickerClasses())
                if (offered.id == *selected)
                    text = offered.nom;
        }
    }
    m_picker->setIcon(AppIcons::icon(icon, tokens.onPrimary, 18));
    m_picker->setText(text + QStringLiteral("  ▾"));
    // Without the right to choose, the button still names the current selection but cannot be
    // clicked.
    m_picker->setEnabled(m_controller.canChooseClasse());
}

void EmploiPageHeader::openPicker()
{
    // The right is asked for again at the moment of opening, without relying on the button's last
    // refreshed state.
    if (!m_controller.canChooseClasse())
        return;
    const QList<PickerClass> offered = pickerClasses();
    ActionSheet::Options options;
    options.title = t("emploi_select_classe");
    options.cancelLabel = t("common_cancel");
    const std::optional<qint64> current = m_controller.selectedClasseId();
    for (const PickerClass &classe : offered) {
        // The current class is marked by a check icon; in the list of actions nothing else sets it
        // apart.
        const bool chosen = current && *current == classe.id;
        options.actions << ActionSheet::Action{classe.nom.isEmpty() ? QStringLiteral("?") : classe.nom,
                                               chosen ? QStringLiteral("check") : QStringLiteral("school"), false};
    }
    // The sheet answers later, when the header may be gone, hence the guarded pointer. The list is
    // copied into the callback so that the index still points at the class the user saw, even if
    // the controller's classes have changed meanwhile. A negative index chooses nothing.
    QPointer<EmploiPageHeader> self(this);
    ActionSheet::open(options, [self, offered](int index) {
        if (!self || index < 0 || index >= offered.size())
            return;
        self->m_controller.selectClasse(offered.at(index).id);
    }, window());
}

void EmploiPageHeader::arrange()
{
    // The window's width decides, not the header's own, so the header follows the size of the
    // whole screen around it.
    const QWidget *host = window();
    const double width = host ? host->width() : this->width();
    const auto arrangement = TimetableMetrics::headerFor(width);
    // Most resizes end here. It also stops a loop: a new layout can resize the header, which calls
    // this method again with the same arrangement.
    if (m_arranged && arrangement == m_arrangement)
        return;
    m_arranged = true;
    m_arrangement = arrangement;
    // A widget holds one layout at a time, and a new one is not installed while the old one is
    // there. Deleting it removes the nested layouts too but leaves the widgets alive, as they
    // belong to m_body.
    delete m_body->layout();
    const ThemeTokens &tokens = ThemeTokens::current();
    const bool compactChips = TimetableMetrics::compactChips(width);
    // Long texts wrap, and the limit on height cuts them after a set number of lines. With a line
    // spacing of 14 px a compact chip may reach 3 × 14 + 2 = 44 px, another one 30 px.
    for (QFrame *chip : {m_weekChip, m_classeChip, m_teacherChip}) {
        auto *text = chip->findChild<QLabel *>(QStringLiteral("emploi_header_chip_text"));
        // Three lines of a compact chip, two otherwise.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * (compactChips ? 3 : 2) + 2);
    }
    // The cast relies on the constructor having given the counter a QBoxLayout; another kind of
    // layout there would break it.
    auto *counterLayout = static_cast<QBoxLayout *>(m_counter->layout());
    // The wide arrangement fixes the picker's width, which sets both its minimum and its maximum.
    // Both are released here, or the picker would stay 220 px wide after the window shrinks.
    m_picker->setMinimumWidth(0);
    m_picker->setMaximumWidth(QWIDGETSIZE_MAX);
    switch (arrangement) {
    // Everything is stacked: icon and title share the first row, then come the chips, the picker
    // with the refresh button, and the counter at the left.
    case TimetableMetrics::HeaderArrangement::Narrow: {
        counterLayout->setDirection(QBoxLayout::LeftToRight);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg);
        column->setSpacing(tokens.spacing.md);
        auto *top = new QHBoxLayout();
        top->addWidget(m_icon);
        top->addWidget(m_title, 1);
        column->addLayout(top);
        column->addWidget(m_chips);
        auto *tools = new QHBoxLayout();
        tools->addWidget(m_picker, 1);
        tools->addWidget(m_refresh);
        column->addLayout(tools);
        column->addWidget(m_counter, 0, Qt::AlignLeft);
        break;
    }
    // The icon stands alone at the left, and the other parts share one column beside it, which
    // takes the remaining width.
    case TimetableMetrics::HeaderArrangement::Medium: {
        counterLayout->setDirection(QBoxLayout::LeftToRight);
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(tokens.spacing.xl, tokens.spacing.lg, tokens.spacing.xl, tokens.spacing.lg);
        row->setSpacing(tokens.spacing.lg);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout();
        column->setSpacing(tokens.spacing.sm);
        column->addWidget(m_title);
        column->addWidget(m_chips);
        auto *tools = new QHBoxLayout();
        tools->addWidget(m_picker, 1);
        tools->addWidget(m_refresh);
        column->addLayout(tools);
        column->addWidget(m_counter, 0, Qt::AlignLeft);
        row->addLayout(column, 1);
        break;
    }
    // Three zones in one row after the icon: title and chips take the free width, the counter is
    // centred in height with its number above its label, and the tools are stacked at the right.
    case TimetableMetrics::HeaderArrangement::Wide: {
        counterLayout->setDirection(QBoxLayout::TopToBottom);
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(tokens.spacing.xl, tokens.spacing.xl, tokens.spacing.xl, tokens.spacing.xl);
        row->setSpacing(tokens.spacing.xl);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout();
        column->setSpacing(tokens.spacing.sm);
        column->addWidget(m_title);
        column->addWidget(m_chips);
        row->addLayout(column, 1);
        row->addWidget(m_counter, 0, Qt::AlignVCenter);
        auto *tools = new QVBoxLayout();
        tools->setSpacing(tokens.spacing.sm);
        m_picker->setFixedWidth(kHeaderPickerWidth);
        tools->addWidget(m_picker, 0, Qt::AlignRight);
        tools->addWidget(m_refresh, 0, Qt::AlignRight);
        row->addLayout(tools);
        break;
    }
    }
    // Must come after m_arrangement is set, since the title's and the counter's font sizes are
    // picked from it.
    applyStyle();
    followNewHeight();
}

void EmploiPageHeader::followNewHeight()
{
    // The entrance wrapper around the header sizes itself on the header's
    // hint: it is told when the arrangement or the chips change it.
    updateGeometry();
    // A header without a parent has no holder to tell.
    if (QWidget *holder = parentWidget())
        holder->updateGeometry();
}

void EmploiPageHeader::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = appColors().primary();
    // The title has a size for each arrangement; the counter's number tells just the wide one from
    // the other two.
    const bool wide = m_arrangement == TimetableMetrics::HeaderArrangement::Wide;
    const bool narrow = m_arrangement == TimetableMetrics::HeaderArrangement::Narrow;
    // The icon's rule repeats #emploi_header QLabel before its own name on purpose. A bare
    // #emploi_header_icon would be less specific than the rule that makes the labels transparent,
    // and the icon would lose its tinted square.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#emploi_header"),
                  QStringLiteral("border-radius:{radius.xl};background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 %1,stop:1 %2);")
                      .arg(StyleSheetBuilder::css(accent), StyleSheetBuilder::css(emploiGradientEnd(accent))))
            .rule(QStringLiteral("#emploi_header_body, #emploi_header_chips, #emploi_header QLabel"),
                  QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#emploi_header_title"),
                  QStringLiteral("color:{onPrimary};font-weight:700;font-size:%1px;")
                      .arg(wide ? tokens.type.display : (narrow ? tokens.type.title : tokens.type.headline)))
            .rule(QStringLiteral("#emploi_header QLabel#emploi_header_icon"),
                  QStringLiteral("background:rgba(255,255,255,0.18);border-radius:{radius.lg};"))
            .rule(QStringLiteral("#emploi_header_chip"),
                  QStringLiteral("background:rgba(255,255,255,0.16);border-radius:{radius.pill};"))
            .rule(QStringLiteral("#emploi_header_chip_text"), QStringLiteral("color:{onPrimary};font-size:{type.caption};"))
            .rule(QStringLiteral("#emploi_header_counter"),
                  QStringLiteral("background:rgba(255,255,255,0.16);border-radius:{radius.lg};"))
            .rule(QStringLiteral("#emploi_header_counter_number"),
                  QStringLiteral("color:{onPrimary};font-weight:700;font-size:%1px;")
                      .arg(wide ? tokens.type.display : tokens.type.bodyLarge))
            .rule(QStringLiteral("#emploi_header_counter_label"),
                  QStringLiteral("color:rgba(255,255,255,0.85);font-size:{type.caption};"))
            .rule(QStringLiteral("#emploi_header QToolButton"),
                  QStringLiteral("color:{onPrimary};background:rgba(255,255,255,0.16);border:1px solid "
                                 "rgba(255,255,255,0.3);border-radius:{radius.md};padding:{space.sm} {space.md};"
                                 "font-weight:600;text-align:left;"))
            .rule(QStringLiteral("#emploi_header QToolButton:disabled"), QStringLiteral("color:rgba(255,255,255,0.85);"))
            .build());
    // Icons are drawn images that the style sheet does not recolour, so they are made again in the
    // theme's current colour.
    m_icon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar"), tokens.onPrimary, 26, devicePixelRatioF()));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), tokens.onPrimary, 20));
    // The picker's icon is drawn there, because it depends on the selection as well as on the
    // theme.
    refreshPicker();
}

// The base class handles the event first; arrange then compares the new width and does nothing
// while the arrangement stays the same.
void EmploiPageHeader::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    arrange();
}

// By now the header sits in its real window, whose width may differ from the one seen during
// construction.
void EmploiPageHeader::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    arrange();
}

} // namespace app
