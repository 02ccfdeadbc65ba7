/*
 * Builds a titled card: a tinted band with an icon and a title, and under it a body that takes
 * info rows. withRows() makes a filled card from a list by calling addRow() for each entry, which
 * keeps the row's data and puts the widget from infoRow() into the body. infoRow() needs no card
 * and can be used alone. rowTexts() reads the kept data, not the labels on screen.
 */
#include "app/modules/eleves/views/eleve_detail_section_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

EleveDetailSectionCard::EleveDetailSectionCard(const QString &title, const QString &icon, const QColor &accent,
                                               QWidget *parent)
    : QFrame(parent)
    , m_accent(accent)
{
    setObjectName(QStringLiteral("eleve_detail_section"));
    // The card's style is tied to this property and not to the object name, because withRows()
    // gives the card another name and a name selector would stop matching.
    setProperty("eleveSection", true);
    setAttribute(Qt::WA_StyledBackground);
    QColor tint = accent;
    tint.setAlphaF(0.08);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame[eleveSection=\"true\"]"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("QWidget#eleve_detail_section_band"),
                            QStringLiteral("background:") + StyleSheetBuilder::css(tint)
                                + QStringLiteral(";border-top-left-radius:{radius.lg};border-top-right-radius:{radius.lg};"))
                      .rule(QStringLiteral("QLabel#eleve_detail_section_title"),
                            QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.body};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    // No margin at the top or sides, so the band reaches the card's edges; its upper corners
    // repeat the card's radius to follow the rounding.
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("eleve_detail_section_band"));
    m_band->setAttribute(Qt::WA_StyledBackground);
    auto *band = new QHBoxLayout(m_band);
    band->setContentsMargins(14, 10, 14, 10);
    band->setSpacing(8);
    auto *glyph = new QLabel(m_band);
    glyph->setPixmap(AppIcons::pixmap(icon, accent, 18, devicePixelRatioF()));
    band->addWidget(glyph);
    auto *heading = new QLabel(title, m_band);
    heading->setObjectName(QStringLiteral("eleve_detail_section_title"));
    heading->setMinimumWidth(0);
    // The title's own width is ignored, so a long title cannot force the card wider; the tooltip
    // holds the full text for when it is cut.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->setToolTip(title);
    band->addWidget(heading, 1);
    column->addWidget(m_band);
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(14, 8, 14, 4);
    m_body->setSpacing(8);
    column->addLayout(m_body);
}

QWidget *EleveDetailSectionCard::withRows(const QString &title, const QString &icon, const QColor &accent,
                                          const QList<Row> &rows, const QString &objectName, QWidget *parent)
{
    // Without rows the result is a plain widget of height 0, neither null nor a card. Callers can
    // add it to a layout unchecked and find it by the same name, but must not cast it to
    // EleveDetailSectionCard.
    if (rows.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setObjectName(objectName);
        empty->setFixedHeight(0);
        return empty;
    }
    auto *card = new EleveDetailSectionCard(title, icon, accent, parent);
    card->setObjectName(objectName);
    for (const Row &row : rows)
        card->addRow(row);
    return card;
}

QWidget *EleveDetailSectionCard::infoRow(const Row &row, const QColor &accent, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("eleve_detail_info_row"));
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *frame = new QLabel(holder);
    QColor tint = accent;
    tint.setAlphaF(0.10);
    frame->setFixedSize(32, 32);
    frame->setAlignment(Qt::AlignCenter);
    frame->setPixmap(AppIcons::pixmap(row.icon, accent, 16, holder->devicePixelRatioF()));
    frame->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(StyleSheetBuilder::css(tint)));
    line->addWidget(frame, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *label = new QLabel(row.label, holder);
    label->setObjectName(QStringLiteral("eleve_detail_info_label"));
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:{type.caption};")));
    texts->addWidget(label);
    auto *value = new QLabel(row.value, holder);
    value->setObjectName(QStringLiteral("eleve_detail_info_value"));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:600;")));
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return holder;
}

// m_rows and the body grow together here, so rowTexts() lists the rows in the order they show.
void EleveDetailSectionCard::addRow(const Row &row)
{
    m_rows << row;
    m_body->addWidget(infoRow(row, m_accent, this));
}

// The widget must not be null. It moves into the band after the title, whose stretch takes the
// spare width and pushes it to the far end. A second call adds another widget beside the first.
void EleveDetailSectionCard::setTrailing(QWidget *widget)
{
    widget->setParent(m_band);
    static_cast<QHBoxLayout *>(m_band->layout())->addWidget(widget);
}

// A row with label "Matricule" and value "A12" gives "Matricule: A12"; a card without rows gives
// an empty list.
QStringList EleveDetailSectionCard::rowTexts() const
{
    QStringList texts;
    for (const Row &row : m_rows)
        texts << row.label + QStringLiteral(": ") + row.value;
    return texts;
}

} // namespace app
