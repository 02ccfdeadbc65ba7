/*
 * Builds the scrollable invitation to pick a class and turns the controller's class list into
 * clickable chips. The constructor lays out the fixed parts once, while the chips are thrown away
 * and rebuilt from the controller each time it reports a change in its classes. A click goes
 * straight to the controller's selectClasse; the widget keeps no selection of its own. Colours and
 * the icon are set apart from the layout, in applyStyle, which is handed to the theme source as a
 * callback.
 */
#include "app/modules/emploi_du_temps/widgets/classe_selector.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/constants/timetable_palette.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// Upper bound for the column's width, so the wrapped texts and the rows of chips stay readable in
// a wide window.
constexpr int kSelectorMaxWidth = 480;

// Class ids arrive as optional text, while the controller's selection takes a number. Spaces
// around the digits are tolerated, so " 12 " gives 12; a missing id or a text such as "A3" gives
// 0.
qint64 selectorClasseId(const Classe &classe)
{
    if (!classe.id)
        return 0;
    bool ok = false;
    const qint64 id = classe.id->trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

ClasseSelector::ClasseSelector(EmploiDuTempsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("emploi_selector"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("emploi_selector_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("emploi_selector_content"));
    auto *centre = new QHBoxLayout(content);
    auto *column = new QVBoxLayout();
    const ThemeTokens &tokens = ThemeTokens::current();
    column->setSpacing(tokens.spacing.md);
    auto *box = new QWidget(content);
    box->setMaximumWidth(kSelectorMaxWidth);
    box->setLayout(column);
    // Equal stretches on either side keep the box centred once it has reached its maximum width.
    centre->addStretch(1);
    centre->addWidget(box, 0, Qt::AlignVCenter);
    centre->addStretch(1);

    m_icon = new QLabel(box);
    m_icon->setObjectName(QStringLiteral("emploi_selector_icon"));
    m_icon->setFixedSize(88, 88);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(t("emploi_select_classe"), box);
    title->setObjectName(QStringLiteral("emploi_selector_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *hint = new QLabel(t("emploi_select_classe_hint"), box);
    hint->setObjectName(QStringLiteral("emploi_selector_hint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_chipsHolder = new QWidget(box);
    auto *flow = new FlowLayout(m_chipsHolder, tokens.spacing.sm);
    flow->setContentsMargins(0, tokens.spacing.sm, 0, 0);
    column->addWidget(m_chipsHolder);
    // Shares the column with the chips' holder; rebuildChips decides which of the two is seen.
    m_empty = new QLabel(t("emploi_no_classes"), box);
    m_empty->setObjectName(QStringLiteral("emploi_selector_empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    scroll->setWidget(content);

    connect(&controller, &EmploiDuTempsController::classesChanged, this, &ClasseSelector::rebuildChips);
    // The signal reports later changes, so the classes already loaded have to be drawn here.
    rebuildChips();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void ClasseSelector::rebuildChips()
{
    // Deleting a chip also takes it out of the flow layout, so the layout needs no clearing of its
    // own. The list must be emptied straight after, since chips() hands its pointers out.
    qDeleteAll(m_chips);
    m_chips.clear();
    auto *flow = m_chipsHolder->layout();
    for (const Classe &classe : m_controller.classes()) {
        const qint64 id = selectorClasseId(classe);
        auto *chip = new QPushButton(classe.nom, m_chipsHolder);
        chip->setObjectName(QStringLiteral("emploi_selector_chip"));
        chip->setCursor(Qt::PointingHandCursor);
        // Lets code that holds a chip from chips() tell which class it stands for.
        chip->setProperty("classeId", id);
        const TimetablePalette palette = TimetablePalette::of(id);
        // Hovering swaps the colours: the strong shade %2 is the text at rest and becomes the
        // background under the pointer, with %3 as the text over it.
        chip->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;"
                                           "padding:6px 14px;font-weight:600;}"
                                           "QPushButton:hover{background:%2;color:%3;}")
                                .arg(StyleSheetBuilder::css(palette.light), StyleSheetBuilder::css(palette.strong),
                                     StyleSheetBuilder::css(ThemeTokens::current().onPrimary)));
        // The id is captured by value, because the loop's reference to the class does not outlive
        // this method.
        connect(chip, &QPushButton::clicked, this, [this, id]() { m_controller.selectClasse(id); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    m_empty->setHidden(!m_chips.isEmpty());
    m_chipsHolder->setHidden(m_chips.isEmpty());
}

void ClasseSelector::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // The icon's disc is the primary colour at 12 % opacity; its radius of 44 is half the label's
    // fixed side of 88, which makes the square a circle.
    QColor pale = appColors().primary();
    pale.setAlphaF(0.12);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#emploi_selector_scroll, #emploi_selector_content"),
                            QStringLiteral("background:transparent;"))
                      .rule(QStringLiteral("#emploi_selector_icon"),
                            QStringLiteral("background:%1;border-radius:44px;").arg(StyleSheetBuilder::css(pale)))
                      .rule(QStringLiteral("#emploi_selector_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("#emploi_selector_hint"),
                            QStringLiteral("color:{textSecondary};font-size:{type.body};"))
                      .rule(QStringLiteral("#emploi_selector_empty"), QStringLiteral("color:{textMuted};"))
                      .build());
    // A pixmap is not recoloured by a style sheet, so it is drawn again here, at the screen's
    // pixel ratio to stay sharp.
    m_icon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar"), appColors().primary(), 40, devicePixelRatioF()));
    Q_UNUSED(tokens);
}

} // namespace app
