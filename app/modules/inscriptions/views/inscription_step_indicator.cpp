/*
 * Draws the progress through the steps of a form in two variants that live in one stacked layout.
 * Both are built in the constructor and always kept up to date: changing the step or the accent
 * restyles the full row and the compact view alike. Resizing or showing the widget therefore only
 * has to choose which page is on top. A tap does not move the indicator; it emits a request, and
 * the step changes when the owner calls setCurrentStep().
 */
#include "app/modules/inscriptions/views/inscription_step_indicator.h"

#include "app/core/constants/inscription_form_palette.h"
#include "app/modules/inscriptions/views/inscription_form_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Sizes both tables below and every loop, so steps run from 0 to 2. Another step needs an entry in
// each table.
constexpr int kSteps = 3;

const char *const kStepKeys[kSteps] = {"inscription_form_step_infos", "inscription_form_step_frais",
                                       "inscription_form_step_confirmation"};
const char *const kStepIcons[kSteps] = {"user", "wallet", "check"};

// Takes alpha from 0 to 1, as in rgba(10,20,30,0.7). QColor::name() by default gives the colour
// without its alpha.
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

InscriptionStepIndicator::InscriptionStepIndicator(QWidget *parent)
    : QFrame(parent)
    , m_accent(InscriptionFormRules::themeColor())
{
    setObjectName(QStringLiteral("inscription_step_indicator"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#inscription_step_indicator { background: white; border-radius: 16px; }"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(16, 16, 16, 16);

    m_full = new QWidget(this);
    auto *row = new QHBoxLayout(m_full);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < kSteps; ++i) {
        auto *nodeBox = new QWidget(m_full);
        auto *column = new QVBoxLayout(nodeBox);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *circle = new QPushButton(nodeBox);
        circle->setObjectName(QStringLiteral("inscription_step_node_%1").arg(i));
        circle->setFlat(true);
        circle->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, so each button keeps its own step once the loop has
        // moved on.
        connect(circle, &QPushButton::clicked, this, [this, i]() { tapped(i); });
        column->addWidget(circle, 0, Qt::AlignHCenter);
        auto *label = new QLabel(stepLabel(i), nodeBox);
        label->setAlignment(Qt::AlignHCenter);
        label->setObjectName(QStringLiteral("inscription_step_label_%1").arg(i));
        column->addWidget(label);
        row->addWidget(nodeBox, 3);
        m_nodes << circle;
        m_nodeLabels << label;
        // There is one bar fewer than nodes. Bar i joins node i to node i + 1, and restyle()
        // relies on that numbering.
        if (i + 1 < kSteps) {
            auto *bar = new QFrame(m_full);
            bar->setFixedHeight(3);
            row->addWidget(bar, 1, Qt::AlignTop);
            row->setAlignment(bar, Qt::AlignVCenter);
            m_connectors << bar;
        }
    }
    m_stack->addWidget(m_full);

    m_compactView = new QWidget(this);
    auto *compactColumn = new QVBoxLayout(m_compactView);
    compactColumn->setContentsMargins(0, 0, 0, 0);
    compactColumn->setSpacing(16);
    auto *line = new QHBoxLayout();
    line->setSpacing(10);
    m_counter = new QLabel(m_compactView);
    m_counter->setObjectName(QStringLiteral("inscription_step_counter"));
    m_progress = new QProgressBar(m_compactView);
    m_progress->setObjectName(QStringLiteral("inscription_step_progress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, kSteps);
    m_progress->setFixedHeight(6);
    m_compactLabel = new QLabel(m_compactView);
    m_compactLabel->setObjectName(QStringLiteral("inscription_step_compact_label"));
    line->addWidget(m_counter);
    line->addWidget(m_progress, 1);
    line->addWidget(m_compactLabel);
    compactColumn->addLayout(line);
    auto *dots = new QHBoxLayout();
    dots->setSpacing(8);
    dots->addStretch(1);
    for (int i = 0; i < kSteps; ++i) {
        auto *dot = new QPushButton(m_compactView);
        dot->setObjectName(QStringLiteral("inscription_step_dot_%1").arg(i));
        dot->setFlat(true);
        connect(dot, &QPushButton::clicked, this, [this, i]() { tapped(i); });
        dots->addWidget(dot);
        m_dots << dot;
    }
    dots->addStretch(1);
    compactColumn->addLayout(dots);
    m_stack->addWidget(m_compactView);

    // Comes last because it indexes all the lists and writes to the counter, the progress bar and
    // the compact label. The variant can be chosen only once both pages are in the stack.
    restyle();
    applyVariant();
}

QString InscriptionStepIndicator::stepLabel(int step)
{
    // A step out of range gives the nearest label instead of reading past the table: -1 gives the
    // first and 7 the last.
    return t(kStepKeys[std::clamp(step, 0, kSteps - 1)]);
}

int InscriptionStepIndicator::availableWidth() const
{
    // 32 is the stack's left and right margins of 16 each and has to change with them. A card 632
    // px wide has 600 inside.
    return width() - 32;
}

void InscriptionStepIndicator::setCurrentStep(int step)
{
    // Clamping comes before the comparison, so asking for step 9 while on the last one changes
    // nothing, and m_current is always a valid index.
    step = std::clamp(step, 0, kSteps - 1);
    if (step == m_current)
        return;
    m_current = step;
    restyle();
}

void InscriptionStepIndicator::setAccentColor(const QColor &color)
{
    if (color == m_accent)
        return;
    m_accent = color;
    restyle();
}

void InscriptionStepIndicator::tapped(int step)
{
    // Pending steps are reached with the next button only.
    if (step > m_current)
        return;
    Q_EMIT stepRequested(step);
}

void InscriptionStepIndicator::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyVariant();
}

bool InscriptionStepIndicator::isCompact() const
{
    // Computed from the present width at each call and not stored, so it cannot lag behind a
    // resize.
    return InscriptionFormRules::indicatorCompact(availableWidth());
}

void InscriptionStepIndicator::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Chosen again here because the width a widget has before it is first shown may be
    // provisional.
    applyVariant();
}

void InscriptionStepIndicator::applyVariant()
{
    m_stack->setCurrentWidget(isCompact() ? m_compactView : m_full);
}

void InscriptionStepIndicator::restyle()
{
    const QColor accent = m_accent;
    const QColor grey = InscriptionFormPalette::color(QStringLiteral("grey500"));
    // With m_current at 1, step 0 is done, step 1 is current and step 2 is pending. Each pass sets
    // every property for its state, because the same widgets are reused when the user goes back.
    for (int i = 0; i < kSteps; ++i) {
        QPushButton *circle = m_nodes.at(i);
        const bool done = i < m_current;
        const bool current = i == m_current;
        const int size = current ? 44 : 38;
        circle->setFixedSize(size, size);
        // Names between tildes are not Qt colours. They are inserted as text and resolved by
        // InscriptionFormPalette::style(), so a sheet that holds one must pass through it.
        const QString fill = (done || current)
            ? QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 %1, stop:1 %2)")
                  .arg(accent.name(), accent.darker(120).name())
            : QStringLiteral("~grey200~");
        const QString border = (done || current) ? accent.name() : QStringLiteral("~grey400~");
        // A radius of half the side makes the button round: 22 for 44 px, 19 for 38 px.
        circle->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: %4px;"
                                             " color: ~grey500~; font-weight: 600; }")
                                  .arg(fill)
                                  .arg(current ? 2.5 : 1.5)
                                  .arg(border)
                                  .arg(size / 2)));
        // Each branch sets both icon and text. Otherwise a step that stops being pending would
        // keep its number, and one that becomes pending again would keep its icon.
        if (done) {
            circle->setText(QString());
            circle->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 18));
        } else if (current) {
            circle->setText(QString());
            circle->setIcon(AppIcons::icon(QString::fromLatin1(kStepIcons[i]), Qt::white, 20));
        } else {
            circle->setIcon(QIcon());
            circle->setText(QString::number(i + 1));
        }
        // Matches the test in tapped(): the hand shows only where a tap has an effect.
        circle->setCursor(i <= m_current ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QLabel *label = m_nodeLabels.at(i);
        const QString colour = current ? accent.name() : (done ? rgba(accent, 0.7) : grey.name());
        label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: %1; color: %2;")
                                 .arg(current ? 700 : 500)
                                 .arg(colour));
        // The last node has no bar after it. A bar takes the accent once the step on its left is
        // done, so with m_current at 1 bar 0 is coloured and bar 1 is grey.
        if (i < m_connectors.size()) {
            m_connectors.at(i)->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("background: %1; border-radius: 1px;")
                                                  .arg(i < m_current ? rgba(accent, 0.6) : QStringLiteral("~grey300~"))));
        }
        QPushButton *dot = m_dots.at(i);
        // The current dot widens to a pill; the radius of 5 is half the common height, which keeps
        // the other dots round.
        dot->setFixedSize(current ? 32 : 10, 10);
        const QString dotColour = current ? accent.name() : (done ? rgba(accent, 0.5) : QStringLiteral("~grey400~"));
        dot->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 5px; }").arg(dotColour)));
    }
    // Steps count from 0 in the code and from 1 on screen, so the first step reads 1/3 and the
    // progress bar is already a third full.
    m_counter->setText(QStringLiteral("%1/%2").arg(m_current + 1).arg(kSteps));
    m_counter->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: %1;").arg(accent.name()));
    m_progress->setValue(m_current + 1);
    m_progress->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                             " QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                  .arg(rgba(accent, 0.1), accent.name())));
    m_compactLabel->setText(stepLabel(m_current));
    m_compactLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
}

} // namespace app
