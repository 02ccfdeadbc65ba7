/*
 * Shows one of three things according to the last state received: a busy bar, a panel of scrolling
 * grade cards, or nothing. setState() stores its four values and calls rebuild(), which drops the
 * previous content widget and creates the next one; m_shown records which of the three it was. The
 * compact look and the panel height come from the window size passed in, not from the section's
 * own size, so a change of window has to come through setState() again. buildCard() lays out one
 * summary with the help of the static text functions.
 */
#include "app/modules/inscriptions/views/inscription_grades_section.h"

#include "app/core/constants/inscription_form_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// Both colours are computed during static initialisation, so InscriptionFormPalette::color() must
// not depend on anything set up later. Green marks the favourable decision on a badge, orange the
// other.
const QColor kGreen = InscriptionFormPalette::color(QStringLiteral("green"));
const QColor kOrange = InscriptionFormPalette::color(QStringLiteral("orange"));

// "N/A" covers three cases alike: no map, a map without "nom", and an empty "nom".
QString nameOf(const std::optional<QVariantMap> &map)
{
    const QString name = map ? map->value(QStringLiteral("nom")).toString() : QString();
    return name.isEmpty() ? QStringLiteral("N/A") : name;
}

// Derives the whole badge from one colour: a 10 % tint as fill, the plain colour as border, and a
// darker shade for icon and text so that they stand out from the fill. The parent owns the badge;
// the caller still has to put it in a layout.
QWidget *badge(const QString &text, const QString &icon, const QColor &colour, int fontSize, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("grades_badge"));
    // The rule goes by object name because the labels inside are QFrames too and would otherwise
    // get the border.
    box->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#grades_badge { background: rgba(%1,%2,%3,0.1); border: 1px solid %4;"
                                      " border-radius: 8px; }")
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue())
                           .arg(colour.name())));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    auto *iconLabel = new QLabel(box);
    iconLabel->setPixmap(AppIcons::pixmap(icon, colour.darker(130), 16));
    row->addWidget(iconLabel);
    auto *label = new QLabel(text, box);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;")
                             .arg(colour.darker(130).name())
                             .arg(fontSize));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

} // namespace

InscriptionGradesSection::InscriptionGradesSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inscription_grades_section"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until setState() brings something to show.
    hide();
}

// QString::number() ignores the system language, so the point stays a point on a French system.
// The value is rounded: 12.5 gives "12.50" and 9.999 gives "10.00".
QString InscriptionGradesSection::formatAverage(double value)
{
    return QString::number(value, 'f', 2);
}

// Three rows for terms, two for semesters, where moyenne3 is left out. For any other kind of
// session the list is empty and the card shows the general average alone.
QList<QPair<QString, double>> InscriptionGradesSection::periodRows(const EleveGrades &g)
{
    if (g.isTrimetreSession()) {
        return {{QStringLiteral("Moyenne 1er trimestre"), g.moyenne1},
                {QStringLiteral("Moyenne 2ème trimestre"), g.moyenne2},
                {QStringLiteral("Moyenne 3ème trimestre"), g.moyenne3}};
    }
    if (g.isSemestreSession()) {
        return {{QStringLiteral("Moyenne 1er semestre"), g.moyenne1},
                {QStringLiteral("Moyenne 2ème semestre"), g.moyenne2}};
    }
    return {};
}

QString InscriptionGradesSection::passText(bool passe)
{
    return QStringLiteral("Passe en classe supérieure: ") + (passe ? QStringLiteral("OUI") : QStringLiteral("NON"));
}

QString InscriptionGradesSection::redoubleText(bool redouble)
{
    return QStringLiteral("Redouble: ") + (redouble ? QStringLiteral("OUI") : QStringLiteral("NON"));
}

bool InscriptionGradesSection::compact() const
{
    return ResponsiveLayout::isMobile(m_window.width());
}

// Depends on m_shown, so rebuild() must set it to Panel before asking; otherwise the panel would
// be fixed at height 0. A window 800 high gives 240, one 725 high gives 217.5, rounded to 218.
int InscriptionGradesSection::panelHeight() const
{
    return m_shown == Shown::Panel ? int(std::lround(m_window.height() * 0.30)) : 0;
}

// Rebuilds even when the values are the same as before, and the new scroll area starts at the top
// again.
void InscriptionGradesSection::setState(bool loading, const QList<EleveGrades> &grades, const QSize &window,
                                        const QColor &accent)
{
    m_loading = loading;
    m_grades = grades;
    m_window = window;
    m_accent = accent;
    rebuild();
}

void InscriptionGradesSection::rebuild()
{
    // The old content is hidden at once and destroyed later from the event loop. The pointer is
    // cleared here because the branch without grades creates no new content.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    const bool compact = this->compact();
    const int unit = compact ? 12 : 16;
    // Loading comes before the grades: summaries passed along with loading set are stored but not
    // shown.
    if (m_loading) {
        m_shown = Shown::Spinner;
        m_content = new QWidget(this);
        auto *box = new QHBoxLayout(m_content);
        box->setContentsMargins(16, 16, 16, 16);
        auto *spinner = new QProgressBar(m_content);
        spinner->setObjectName(QStringLiteral("inscription_grades_spinner"));
        // An empty range turns the progress bar into a busy indicator with no percentage.
        spinner->setRange(0, 0);
        spinner->setFixedWidth(120);
        spinner->setTextVisible(false);
        box->addWidget(spinner, 0, Qt::AlignCenter);
        m_layout->addWidget(m_content);
        // The section may already be visible, and a child added to a visible widget does not
        // appear at once by itself.
        m_content->show();
        show();
        return;
    }
    if (m_grades.isEmpty()) {
        m_shown = Shown::Nothing;
        // Hides the section itself, not just its content, so the surrounding layout gives it no
        // room.
        hide();
        return;
    }
    m_shown = Shown::Panel;
    m_content = new QWidget(this);
    auto *margins = new QVBoxLayout(m_content);
    margins->setContentsMargins(unit, 8, unit, 8);
    auto *panel = new QFrame(m_content);
    panel->setObjectName(QStringLiteral("inscription_grades_panel"));
    panel->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_grades_panel { background: ~gradesFill~; border: 1px solid ~gradesBorder~;"
                                        " border-radius: 12px; }")));
    // The height is fixed whatever the number of cards; the scroll area inside takes up the
    // difference.
    panel->setFixedHeight(panelHeight());
    margins->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(unit, unit, unit, unit);
    column->setSpacing(unit / 2);
    auto *header = new QHBoxLayout();
    auto *cap = new QLabel(panel);
    cap->setPixmap(AppIcons::pixmap(QStringLiteral("school"), m_accent, 20));
    header->addWidget(cap);
    auto *title = new QLabel(t("inscription_form_grades_title"), panel);
    title->setObjectName(QStringLiteral("inscription_grades_title"));
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: %2px; background: transparent;")
                             .arg(m_accent.name())
                             .arg(compact ? 14 : 16));
    header->addWidget(title, 1);
    column->addLayout(header);
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("inscription_grades_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards follow the width of the viewport. With the horizontal bar off, whatever is wider
    // than that could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector goes through the viewport to the cards widget, so the panel's fill shows
    // behind the cards.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *cards = new QWidget(scroll);
    auto *list = new QVBoxLayout(cards);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    for (const EleveGrades &g : m_grades)
        list->addWidget(buildCard(g, compact));
    // With few cards the stretch takes the rest of the height, so they are not pulled taller.
    list->addStretch(1);
    // Called after the layout is filled, as QScrollArea expects, and it makes the scroll area the
    // owner of the cards.
    scroll->setWidget(cards);
    column->addWidget(scroll, 1);
    m_layout->addWidget(m_content);
    m_content->show();
    show();
}

// The card is created without a parent; the caller's layout adopts it. Its texts come from the
// summary, its highlight colour from m_accent.
QWidget *InscriptionGradesSection::buildCard(const EleveGrades &g, bool compact)
{
    const int unit = compact ? 12 : 16;
    const int lineSize = compact ? 12 : 14;
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("inscription_grade_card"));
    card->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_grade_card { background: white; border: 1px solid ~grey400~;"
                                       " border-radius: 8px; } QLabel { background: transparent; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(unit, unit, unit, unit);
    column->setSpacing(4);
    // The room line depends on the class line: a summary with a group but no class shows neither,
    // nor the gap below them.
    if (g.classe) {
        auto *classe = new QLabel(QStringLiteral("Classe: ") + nameOf(g.classe), card);
        classe->setObjectName(QStringLiteral("grade_classe_line"));
        classe->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(lineSize));
        column->addWidget(classe);
        if (g.groupe) {
            auto *salle = new QLabel(QStringLiteral("Salle: ") + nameOf(g.groupe), card);
            salle->setObjectName(QStringLiteral("grade_salle_line"));
            salle->setStyleSheet(QStringLiteral("font-size: %1px;").arg(lineSize));
            column->addWidget(salle);
        }
        column->addSpacing(16);
    }
    auto *table = new QGridLayout();
    table->setColumnStretch(0, 2);
    table->setColumnStretch(1, 1);
    // Runs on past the loop, so the general average lands just below the periods: row 3 for terms,
    // 2 for semesters, 0 when there are none.
    int row = 0;
    for (const auto &period : periodRows(g)) {
        auto *label = new QLabel(period.first, card);
        label->setStyleSheet(QStringLiteral("font-size: %1px;").arg(compact ? 12 : 14));
        auto *value = new QLabel(formatAverage(period.second), card);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(label->styleSheet());
        table->addWidget(label, row, 0);
        table->addWidget(value, row, 1);
        ++row;
    }
    auto *generalLabel = new QLabel(QStringLiteral("Moyenne Générale"), card);
    const QString generalStyle = QStringLiteral("font-size: %1px; font-weight: 700;").arg(compact ? 13 : 15);
    generalLabel->setStyleSheet(generalStyle);
    auto *generalValue = new QLabel(formatAverage(g.moyenneGenerale), card);
    generalValue->setObjectName(QStringLiteral("grade_general_value"));
    generalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    generalValue->setStyleSheet(generalStyle + QStringLiteral(" color: %1;").arg(m_accent.name()));
    table->addWidget(generalLabel, row, 0);
    table->addWidget(generalValue, row, 1);
    column->addLayout(table);
    column->addSpacing(16);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("color: ~grey300~;")));
    column->addWidget(divider);
    // On a phone the two badges stack: side by side they are wider than the
    // card and push the averages out of view.
    auto *badges = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    badges->setSpacing(8);
    const int badgeSize = compact ? 11 : 12;
    // The two badges are read from separate fields and neither is worked out from the other. Here
    // "yes" is the good answer: true gives a green check, false an orange cross.
    badges->addWidget(badge(passText(g.passeClasseSuperieure), g.passeClasseSuperieure ? QStringLiteral("check")
                                                                                        : QStringLiteral("close"),
                            g.passeClasseSuperieure ? kGreen : kOrange, badgeSize, card),
                      1);
    // The colours are turned round here, as repeating is the unfavourable answer: true gives an
    // orange refresh icon, false a green check.
    badges->addWidget(badge(redoubleText(g.redouble), g.redouble ? QStringLiteral("refresh") : QStringLiteral("check"),
                            g.redouble ? kOrange : kGreen, badgeSize, card),
                      1);
    column->addLayout(badges);
    return card;
}

} // namespace app
