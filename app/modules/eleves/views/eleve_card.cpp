/*
 * Builds one student's card from the record, the viewer's rights and the selection marks, all read
 * during construction to decide which widgets exist. The card changes nothing itself: its buttons,
 * menu and surface only emit signals for the owner to act on. A click on the surface means either
 * opening or selecting, depending on the selection mode. The frame and text rules are set in
 * applyStyle, registered to follow the theme, whereas chips and small buttons carry their own
 * style sheets.
 */
#include "app/modules/eleves/views/eleve_card.h"

#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/eleves/views/eleve_avatar.h"
#include "app/modules/eleves/views/eleve_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Used both to paint the strip and to widen the left margin, so the content keeps clear of it when
// the width changes.
constexpr int kEleveCardStripWidth = 4;

// Works on a copy of the colour and replaces its alpha, from 0 for transparent to 1 for opaque.
QString eleveCardTint(const QColor &colour, double alpha)
{
    QColor tint = colour;
    tint.setAlphaF(alpha);
    return StyleSheetBuilder::css(tint);
}

// Returns the text label, not the line: the label sits with its icon in a holder widget, so
// callers must add label->parentWidget() to their layout. Adding the label itself would pull it
// out of its row and leave the icon behind.
QLabel *eleveCardInfoLine(const QString &icon, const QColor &iconColour, const QString &text, const QString &name,
                          QWidget *parent, QHBoxLayout **rowOut = nullptr)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *glyph = new QLabel(holder);
    glyph->setPixmap(AppIcons::pixmap(icon, iconColour, 15, parent->devicePixelRatioF()));
    row->addWidget(glyph);
    auto *label = new QLabel(text, holder);
    label->setObjectName(name);
    label->setProperty("role", QStringLiteral("info"));
    label->setMinimumWidth(0);
    // Ignoring the width hint lets the line shrink below its text, so a long name can't widen the
    // card. The tooltip keeps the full text readable.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    row->addWidget(label, 1);
    if (rowOut)
        *rowOut = row;
    return label;
}

QToolButton *eleveCardSmallButton(const QString &name, const QString &icon, const QColor &colour, const QString &tip,
                                  QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setIcon(AppIcons::icon(icon, colour, 15));
    // The fill is the icon's own colour at 12 % opacity, so one colour argument sets both.
    button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:8px;}")
                              .arg(eleveCardTint(colour, 0.12)));
    return button;
}

} // namespace

EleveCard::EleveCard(const Eleve &eleve, const EleveListRights &rights, const EleveSelectionMarks &marks,
                     QWidget *parent)
    : QFrame(parent)
    , m_eleve(eleve)
    , m_rights(rights)
    , m_marks(marks)
{
    setObjectName(QStringLiteral("eleve_card"));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the :hover border in
    // applyStyle depends on.
    setAttribute(Qt::WA_Hover);
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    // The bottom margin is 0 because the footer band brings its own padding.
    column->setContentsMargins(kEleveCardStripWidth + space.md, space.md, space.md, 0);
    column->setSpacing(space.sm);
    if (m_marks.on) {
        m_select = new QCheckBox(this);
        m_select->setObjectName(QStringLiteral("eleve_card_select"));
        m_select->setChecked(m_marks.isSelected(m_eleve));
        m_select->setEnabled(m_marks.isEnabled(m_eleve));
        // Uses clicked rather than toggled, since clicked isn't emitted by setChecked; setting the
        // box from code therefore can't report a selection change.
        connect(m_select, &QCheckBox::clicked, this, [this]() { Q_EMIT selectionToggled(); });
        column->addWidget(m_select);
    }
    column->addWidget(buildIdentity());
    column->addWidget(buildContacts());
    // Takes up spare height, so the footer stays at the bottom edge when the card is made taller
    // than its content.
    column->addStretch(1);
    column->addWidget(buildFooter());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QWidget *EleveCard::buildIdentity()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens.spacing.sm);
    row->addWidget(new EleveAvatar(m_eleve, 44, holder), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    m_name = new QLabel(m_eleve.displayName().toUpper(), holder);
    m_name->setObjectName(QStringLiteral("eleve_card_name"));
    m_name->setMinimumWidth(0);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setToolTip(m_eleve.displayName());
    texts->addWidget(m_name);
    // The chip row is created only when at least one chip will be in it; otherwise the name stands
    // alone without an empty row's spacing.
    if (m_eleve.hasIncompleteDossier() || m_eleve.isTransfert) {
        auto *chips = new QHBoxLayout();
        chips->setSpacing(4);
        if (m_eleve.hasIncompleteDossier()) {
            const QColor amber = ElevePalette::incompleteChip();
            m_incomplete = new QToolButton(holder);
            m_incomplete->setObjectName(QStringLiteral("eleve_card_incomplete"));
            m_incomplete->setText(t("eleve_view_dossier_incomplet"));
            // Without the right to modify, the chip remains as a plain notice: a disabled button
            // emits no click, so editRequested can't start from here.
            m_incomplete->setEnabled(m_rights.canModifier);
            m_incomplete->setCursor(m_rights.canModifier ? Qt::PointingHandCursor : Qt::ArrowCursor);
            m_incomplete->setStyleSheet(
                QStringLiteral("QToolButton{color:%1;background:%2;border:none;border-radius:8px;padding:1px 8px;"
                               "font-size:%3px;font-weight:600;}")
                    .arg(StyleSheetBuilder::css(amber.darker(130)), eleveCardTint(amber, 0.14))
                    .arg(tokens.type.caption));
            // Sends the same signal as the footer's edit button, so the owner handles both in one
            // place.
            connect(m_incomplete, &QToolButton::clicked, this, [this]() { Q_EMIT editRequested(); });
            chips->addWidget(m_incomplete);
        }
        if (m_eleve.isTransfert) {
            m_transfer = new QLabel(t("eleve_view_transfere"), holder);
            m_transfer->setObjectName(QStringLiteral("eleve_card_transfer"));
            m_transfer->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:1px 8px;"
                                                     "font-size:%3px;font-weight:600;}")
                                          .arg(StyleSheetBuilder::css(tokens.primary.darker(120)),
                                               eleveCardTint(tokens.primary, 0.14))
                                          .arg(tokens.type.caption));
            chips->addWidget(m_transfer);
        }
        chips->addStretch(1);
        texts->addLayout(chips);
    }
    row->addLayout(texts, 1);
    const bool enrolled = EleveListRules::isEnrolled(m_eleve);
    const QColor text = enrolled ? ElevePalette::cardEnrolledText() : ElevePalette::cardNotEnrolledText();
    const QColor fill = enrolled ? ElevePalette::cardEnrolledFill() : ElevePalette::cardNotEnrolledFill();
    m_status = new QLabel(QStringLiteral("● ") + t(enrolled ? "eleve_view_inscrit" : "eleve_view_non_inscrit"), holder);
    m_status->setObjectName(QStringLiteral("eleve_card_status"));
    m_status->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 8px;"
                                           "font-size:%3px;font-weight:600;}")
                                .arg(StyleSheetBuilder::css(text), StyleSheetBuilder::css(fill))
                                .arg(tokens.type.caption));
    // Added without stretch, so the status keeps its natural width and the name column, with
    // stretch 1, takes the rest.
    row->addWidget(m_status, 0, Qt::AlignTop);
    return holder;
}

QWidget *EleveCard::buildContacts()
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(4);
    m_parent = eleveCardInfoLine(QStringLiteral("users"), ElevePalette::cardParent(),
                                 EleveListRules::orDash(m_eleve.parentName()), QStringLiteral("eleve_card_parent"), holder);
    const QString phone = EleveListRules::contactPhone(m_eleve);
    m_phone = eleveCardInfoLine(QStringLiteral("phone"), ElevePalette::cardView(),
                                phone.isEmpty() ? QStringLiteral("-") : phone, QStringLiteral("eleve_card_phone"), holder);
    lines->addWidget(m_parent->parentWidget());
    lines->addWidget(m_phone->parentWidget());
    row->addLayout(lines, 1);
    // The button is left out altogether when the student and rights give no menu. openMenu relies
    // on it to place the popup, and its click is what opens the menu.
    if (EleveRowMenu::cardHasMenu(m_eleve, m_rights)) {
        m_menu = new QToolButton(holder);
        m_menu->setObjectName(QStringLiteral("eleve_card_menu"));
        m_menu->setAutoRaise(true);
        m_menu->setCursor(Qt::PointingHandCursor);
        m_menu->setIcon(AppIcons::icon(QStringLiteral("more-vertical"), ThemeTokens::current().textMuted, 18));
        connect(m_menu, &QToolButton::clicked, this, &EleveCard::openMenu);
        row->addWidget(m_menu, 0, Qt::AlignTop);
    }
    return holder;
}

QWidget *EleveCard::buildFooter()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("eleve_card_footer"));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, tokens.spacing.sm, 0, tokens.spacing.sm);
    row->setSpacing(tokens.spacing.sm);
    const QString classe = EleveListRules::classAndGroup(m_eleve);
    m_classe = eleveCardInfoLine(QStringLiteral("school"), tokens.textMuted,
                                 classe.isEmpty() ? t("common_not_available") : classe, QStringLiteral("eleve_card_classe"),
                                 band);
    // A missing, empty or blank matricule ends up as the same empty string here, and so shows the
    // "not available" text.
    const QString matricule = m_eleve.matricule.value_or(QString()).trimmed();
    m_matricule = eleveCardInfoLine(QStringLiteral("hash"), tokens.textMuted,
                                    matricule.isEmpty() ? t("common_not_available") : matricule,
                                    QStringLiteral("eleve_card_matricule"), band);
    // Equal stretch shares between the two lines whatever width the action buttons leave,
    // including all of it when neither right is granted.
    row->addWidget(m_classe->parentWidget(), 1);
    row->addWidget(m_matricule->parentWidget(), 1);
    if (m_rights.canAfficher) {
        m_view = eleveCardSmallButton(QStringLiteral("eleve_card_view"), QStringLiteral("eye"), ElevePalette::cardView(),
                                      t("eleve_view_voir_profil"), band);
        connect(m_view, &QToolButton::clicked, this, [this]() { Q_EMIT viewRequested(); });
        row->addWidget(m_view);
    }
    if (m_rights.canModifier) {
        m_edit = eleveCardSmallButton(QStringLiteral("eleve_card_edit"), QStringLiteral("edit"), ElevePalette::cardEdit(),
                                      t("eleve_detail_modifier"), band);
        connect(m_edit, &QToolButton::clicked, this, [this]() { Q_EMIT editRequested(); });
        row->addWidget(m_edit);
    }
    return band;
}

// Asks for the entries at each opening and builds a fresh menu from them. popup returns at once,
// so the menu lives on the heap and deletes itself when closed; the choice arrives later through
// menuChosen.
void EleveCard::openMenu()
{
    const QList<EleveRowMenu::Entry> entries = menuEntries();
    if (entries.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("eleve_card_actions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ThemeTokens &tokens = ThemeTokens::current();
    for (const EleveRowMenu::Entry &entry : entries) {
        QColor colour = tokens.textLabel;
        if (entry.value == QStringLiteral("details"))
            colour = tokens.primary;
        else if (entry.value == QStringLiteral("completer"))
            colour = ElevePalette::tableEdit();
        QAction *action = menu->addAction(AppIcons::icon(entry.icon, colour, 18), AppTranslations::tr(entry.labelKey));
        // Copied for the lambda, which runs after this function has returned and the entries list
        // is gone.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value]() { Q_EMIT menuChosen(value); });
    }
    // Maps the button's bottom-left corner to the screen, so the menu opens just under it.
    menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
}

// Acts on release, and only if the pointer is still inside the card, so dragging off before
// letting go cancels the click. Buttons on the card accept their own mouse events, so pressing one
// doesn't also activate the card. Other mouse buttons go to the base class.
void EleveCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (m_marks.on)
            Q_EMIT selectionToggled();
        else
            Q_EMIT activated();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// The base class paints first so that the strip lies over the frame. It starts 1 px in and is 2 px
// shorter than the card, which leaves the border visible, and its colour is picked by display name
// exactly as the avatar's fill is.
void EleveCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ElevePalette::avatar(m_eleve.displayName()));
    painter.drawRoundedRect(QRectF(1, 1, kEleveCardStripWidth, height() - 2), 2, 2);
}

// The rules reach the child widgets through their object names and the "role" property, so
// renaming one in the build methods silently drops its style. The hover border keeps the 1 px
// width of the normal one, so the content doesn't shift under the pointer.
void EleveCard::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#eleve_card"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#eleve_card:hover"),
                            QStringLiteral("border:1px solid ") + eleveCardTint(tokens.primary, 0.5) + u';')
                      .rule(QStringLiteral("#eleve_card_name"),
                            QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.body};"))
                      .rule(QStringLiteral("QLabel[role=\"info\"]"),
                            QStringLiteral("color:{textSecondary};font-size:{type.small};"))
                      .rule(QStringLiteral("#eleve_card_footer"),
                            QStringLiteral("border:none;border-top:1px solid {border};background:transparent;"))
                      .build());
}

} // namespace app
