/*
 * Shows one enrolment as a clickable card: avatar, name and cycle on top, the parent's name and
 * phone below, then a footer with class, matricule and action buttons. The constructor does all
 * the reading of the item map and replaces missing values with translated fallback texts. Later
 * events use only what it stored: the mouse handler checks the rights and the painter uses the
 * colour derived from the name. Clicks leave the card as signals, so acting on them is up to the
 * receiver.
 */
#include "app/modules/inscriptions/views/inscription_list_card.h"

#include "app/core/constants/inscription_palette.h"
#include "app/modules/inscriptions/views/inscription_avatar.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Adds an icon and text row to the column and returns only the text label, which carries the
// object name. The row widget belongs to the parent, and the label's stretch gives it the width
// left beside the icon.
QLabel *cardInfoLine(const QString &icon, const QColor &color, const QString &text, const QString &name,
                     QVBoxLayout *column, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *iconLabel = new QLabel(line);
    iconLabel->setPixmap(AppIcons::pixmap(icon, color, 14));
    row->addWidget(iconLabel);
    auto *label = new QLabel(text, line);
    label->setObjectName(name);
    label->setStyleSheet(InscriptionPalette::css(QStringLiteral("color: {slate}; font-size: 12px;")));
    row->addWidget(label, 1);
    column->addWidget(line);
    return label;
}

} // namespace

// The rights decide which buttons exist at all: m_details, m_edit and m_receipt are assigned only
// in their own branch below.
InscriptionListCard::InscriptionListCard(const QVariantMap &item, const Rights &rights, QWidget *parent)
    : QFrame(parent)
    , m_rights(rights)
{
    setObjectName(QStringLiteral("inscriptions_card"));
    // An explicit minimum above zero replaces the one derived from the content, so a parent layout
    // can make the card narrower than its labels and buttons ask for. Zero would count as not set.
    setMinimumWidth(1);
    const QVariantMap eleve = InscriptionListRules::mapAt(item, QStringLiteral("eleve"));
    const QVariantMap parentMap = InscriptionListRules::mapAt(item, QStringLiteral("parent"));
    const QString name = InscriptionListRules::fullName(eleve);
    m_color = InscriptionListRules::avatarColor(name);
    if (rights.afficher)
        setCursor(Qt::PointingHandCursor);

    auto *column = new QVBoxLayout(this);
    // The left margin is the 5 pixel strip drawn in paintEvent plus the same 12 pixels as on the
    // right. The bottom margin is zero so that the footer reaches the lower edge.
    column->setContentsMargins(17, 12, 12, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout();
    top->setSpacing(10);
    m_avatar = new InscriptionAvatar(InscriptionListRules::avatarInitial(name), m_color, 42,
                                     InscriptionListRules::photoUrl(eleve), this);
    top->addWidget(m_avatar);
    m_name = new QLabel((name.isEmpty() ? t("inscriptions_no_name") : name).toUpper(), this);
    m_name->setObjectName(QStringLiteral("inscriptions_card_name"));
    m_name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    // Without this a long name would demand its full text width; now it is cut off instead of
    // pushing the cycle pill out.
    m_name->setMinimumWidth(40);
    top->addWidget(m_name, 1);
    const QString cycle = InscriptionListRules::cycleLabel(item);
    m_cycle = new QLabel(QStringLiteral("● ") + (cycle.isEmpty() ? t("inscriptions_cycle") : cycle), this);
    m_cycle->setObjectName(QStringLiteral("inscriptions_card_cycle"));
    QColor pill = m_color;
    pill.setAlphaF(0.12);
    // Each channel is scaled to 85 %, so 200 becomes about 170, which keeps the text darker than
    // its tinted background. That background needs HexArgb below, since the default colour name
    // drops the alpha.
    const QColor dark = QColor::fromRgbF(m_color.redF() * 0.85, m_color.greenF() * 0.85, m_color.blueF() * 0.85);
    m_cycle->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px;"
                                          " font-size: 11px; font-weight: 600;")
                               .arg(pill.name(QColor::HexArgb), dark.name()));
    top->addWidget(m_cycle);
    column->addLayout(top);

    // value_or covers only an absent value; an empty string held in the optional would be shown as
    // it is.
    m_parent = cardInfoLine(QStringLiteral("users"), InscriptionPalette::violet(),
                            InscriptionListRules::parentName(parentMap).value_or(t("common_not_available")),
                            QStringLiteral("inscriptions_card_parent"), column, this);
    m_phone = cardInfoLine(QStringLiteral("phone"), InscriptionPalette::blue(),
                           InscriptionListRules::parentPhone(parentMap, eleve).value_or(t("common_not_available")),
                           QStringLiteral("inscriptions_card_phone"), column, this);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("inscriptions_card_footer"));
    // The id selector keeps the background off the labels and buttons inside the footer, which a
    // bare declaration would also style.
    footer->setStyleSheet(InscriptionPalette::css(QStringLiteral("#inscriptions_card_footer { background: {fill};"
                                         " border-bottom-right-radius: 14px; }")));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 6, 8, 6);
    footerRow->setSpacing(6);
    // Empty parts are skipped so no stray separator appears: "6e" and "A" give "6e • A", while
    // "6e" alone stays "6e".
    QStringList classParts;
    for (const QString &key : {QStringLiteral("classe"), QStringLiteral("groupe")}) {
        const QString part = InscriptionListRules::textAt(item, key, QStringLiteral("nom"));
        if (!part.isEmpty())
            classParts << part;
    }
    auto *schoolIcon = new QLabel(footer);
    schoolIcon->setPixmap(AppIcons::pixmap(QStringLiteral("school"), InscriptionPalette::muted(), 14));
    footerRow->addWidget(schoolIcon);
    m_classe = new QLabel(classParts.isEmpty() ? t("common_not_available") : classParts.join(QStringLiteral(" • ")),
                          footer);
    m_classe->setObjectName(QStringLiteral("inscriptions_card_class"));
    footerRow->addWidget(m_classe, 1);
    auto *badgeIcon = new QLabel(footer);
    badgeIcon->setPixmap(AppIcons::pixmap(QStringLiteral("hash"), InscriptionPalette::muted(), 14));
    footerRow->addWidget(badgeIcon);
    const QVariant matricule = eleve.value(QStringLiteral("matricule"));
    // A missing key and a null value both become empty text. Trimming serves only the blank test
    // below, so a matricule with outer spaces is shown unchanged.
    const QString matriculeText = matricule.isNull() || !matricule.isValid() ? QString() : matricule.toString();
    m_matricule = new QLabel(matriculeText.trimmed().isEmpty() ? t("common_not_available") : matriculeText, footer);
    m_matricule->setObjectName(QStringLiteral("inscriptions_card_matricule"));
    footerRow->addWidget(m_matricule);
    // Buttons line up in the order of the calls. Each takes its own mouse events, so pressing one
    // does not also emit activated from the card.
    const auto action = [footer, footerRow](const QString &objectName, const QString &icon, const QColor &color) {
        auto *button = new QToolButton(footer);
        button->setObjectName(objectName);
        button->setFixedSize(28, 28);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(AppIcons::icon(icon, color, 14));
        QColor fill = color;
        fill.setAlphaF(0.12);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                                  .arg(fill.name(QColor::HexArgb)));
        footerRow->addWidget(button);
        return button;
    };
    if (rights.afficher) {
        m_details = action(QStringLiteral("inscriptions_card_details"), QStringLiteral("eye"), InscriptionPalette::blue());
        m_details->setToolTip(t("inscriptions_view_details"));
        connect(m_details, &QToolButton::clicked, this, &InscriptionListCard::detailsRequested);
    }
    if (rights.modifier) {
        m_edit = action(QStringLiteral("inscriptions_card_edit"), QStringLiteral("edit"), InscriptionPalette::orange());
        m_edit->setToolTip(t("inscription_edit_action"));
        connect(m_edit, &QToolButton::clicked, this, &InscriptionListCard::editRequested);
    }
    if (rights.imprimer) {
        m_receipt = action(QStringLiteral("inscriptions_card_receipt"), QStringLiteral("notes"), InscriptionPalette::teal());
        m_receipt->setToolTip(t("inscriptions_print_receipt"));
        connect(m_receipt, &QToolButton::clicked, this, &InscriptionListCard::receiptRequested);
    }
    column->addWidget(footer);
}

// A release goes to the widget that took the press, even when the pointer has left it. The rect
// test therefore lets the user cancel by dragging off the card before letting go.
void InscriptionListCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_rights.afficher && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void InscriptionListCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the one pixel border on whole pixels: at width 300 the box runs
    // from 0.5 to 299.5, and no half of the stroke falls outside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(InscriptionPalette::border(), 1));
    painter.drawPath(path);
    // Clipping must come before the strip so that its square ends follow the rounded corners. The
    // strip is painted last and covers the border on the left side.
    painter.setClipPath(path);
    painter.fillRect(QRectF(box.left(), box.top(), 5, box.height()), m_color);
}

} // namespace app
