/*
 * Builds the page that shows one legal document: a bar with a back button at the top and another
 * at the bottom, and between them a scrolling column with a banner and the document's sections.
 * The constructor settles the locale, fetches title and body, parses the body and hands the pieces
 * to helpers, each of which returns a widget owned by the parent it was given. Both back buttons
 * run the same callback. Texts and colours are read once, during construction, so a page built
 * earlier keeps the language and accent it started with.
 */
#include "app/modules/settings/views/legal_document_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/settings/data/legal_documents.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// A one-line title cut with an ellipsis when the bar is too narrow.
class LegalElidedTitle : public QLabel {
public:
    // The full text is set at first so that the label has a height hint before its first resize.
    // The tooltip keeps the whole title within reach once it is cut.
    LegalElidedTitle(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        // Ignored makes the layout disregard the width of the text. Otherwise the full title would
        // set the label's minimum width, and the bar could not get narrow enough for a cut to
        // happen.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full and not from the text on show, so the title grows back when the bar
        // widens. A font change alone does not recompute the cut; the next resize does.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, event->size().width()));
    }

private:
    QString m_full;
};

// Escaping has to come first: done afterwards, it would turn the inserted break tags into visible
// text. Two line feeds in a row become two breaks, which keeps the blank line between paragraphs.
// The wrapper is there for the line height, which a plain-text label cannot set.
QString legalBodyHtml(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"line-height:165%;\">") + escaped + QStringLiteral("</div>");
}

QLabel *legalBodyLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setText(legalBodyHtml(text));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:14px;color:{textSecondary};")));
    return label;
}

// The name serves as both object name and style selector, and the two must agree. Tying the style
// to one name keeps the border and background off the labels inside, since a QLabel is a QFrame
// too. Renaming the frame later would strip its look.
QFrame *legalSheetFrame(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#%1{background:{card};border:none;border-bottom:1px solid {border};}").arg(name)));
    return frame;
}

QWidget *legalTopBar(const QString &title, const QColor &accent, const std::function<void()> &onBack,
                     QWidget *parent)
{
    QFrame *bar = legalSheetFrame(QStringLiteral("legal_top_bar"), parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("legal_back_top"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), accent, 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(t("settings_back"));
    back->setAutoRaise(true);
    // The connection holds its own copy of the callback, so it does not depend on the reference
    // passed in, and it ends with the bar, its context object. The check makes an empty callback a
    // click without effect; calling it would throw.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack]() {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    auto *label = new LegalElidedTitle(title, bar);
    label->setObjectName(QStringLiteral("legal_title"));
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:17px;font-weight:bold;color:{textPrimary};")));
    // The stretch hands the title all the width the button leaves, as the label claims none
    // itself.
    row->addWidget(label, 1);
    return bar;
}

QWidget *legalIntroBanner(LegalDocumentType type, const QString &title, const QString &intro, const QColor &accent,
                          QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("legal_intro_banner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // The far end of the gradient is the accent with each channel at 78 percent: a red of 200
    // becomes 156. The alpha is not carried over, so this end is opaque.
    const QColor deep = QColor::fromRgbF(accent.redF() * 0.78f, accent.greenF() * 0.78f, accent.blueF() * 0.78f);
    banner->setStyleSheet(
        QStringLiteral("QFrame#legal_intro_banner{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}")
            .arg(StyleSheetBuilder::css(accent), StyleSheetBuilder::css(deep)));
    auto *column = new QVBoxLayout(banner);
    column->setContentsMargins(20, 22, 20, 22);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    auto *icon = new QLabel(banner);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    // White at 46 of 255, about 18 percent, lets the gradient show through, so the tile follows
    // the accent without a colour of its own.
    icon->setStyleSheet(QStringLiteral("background:rgba(255,255,255,46);border-radius:12px;"));
    const QString iconName = type == LegalDocumentType::Privacy ? QStringLiteral("shield") : QStringLiteral("notes");
    icon->setPixmap(AppIcons::pixmap(iconName, Qt::white, 26, banner->devicePixelRatioF()));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *heading = new QLabel(title, banner);
    heading->setObjectName(QStringLiteral("legal_banner_title"));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color:white;font-size:22px;font-weight:bold;"));
    head->addWidget(heading, 1);
    column->addLayout(head);
    // An empty label would still paint its padding and background as a stray pill. The N'Ko texts
    // skip this branch, since their whole text sits in the section body.
    if (!intro.isEmpty()) {
        auto *label = new QLabel(intro, banner);
        label->setObjectName(QStringLiteral("legal_banner_intro"));
        // A date line: wrapped, a label placed on the left would be given
        // a width too narrow for it.
        label->setWordWrap(false);
        label->setStyleSheet(
            QStringLiteral("color:white;font-size:12px;background:rgba(255,255,255,40);border-radius:10px;padding:6px 10px;"));
        // Left alignment keeps the pill as wide as its text; without it the label would stretch
        // across the banner.
        column->addWidget(label, 0, Qt::AlignLeft);
    }
    return banner;
}

// Called once per titled section, so the object names set here repeat within a page and a lookup
// by name can find several widgets.
QWidget *legalSectionCard(const LegalSection &section, const QColor &accent, QWidget *parent)
{
    QFrame *card = legalSheetFrame(QStringLiteral("legal_section_card"), parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(14);
    auto *badge = new QLabel(section.number, card);
    badge->setObjectName(QStringLiteral("legal_section_number"));
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    // Only this copy is made faint, at 12 percent, for the badge's background; the number itself
    // is drawn in the unchanged accent.
    QColor tint = accent;
    tint.setAlphaF(0.12f);
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;color:%2;font-weight:bold;font-size:13px;")
                             .arg(StyleSheetBuilder::css(tint), StyleSheetBuilder::css(accent)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *title = new QLabel(section.title, card);
    title->setObjectName(QStringLiteral("legal_section_title"));
    title->setWordWrap(true);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:16px;font-weight:bold;color:{textPrimary};")));
    texts->addWidget(title);
    // For a heading with no lines under it, an empty label would still add the 8-pixel gap below
    // the title.
    if (!section.body.isEmpty())
        texts->addWidget(legalBodyLabel(section.body, QStringLiteral("legal_section_body"), card));
    row->addLayout(texts, 1);
    return card;
}

// Stands in for a card when the text has no heading: same margins, but no badge or title.
QWidget *legalPlainBlock(const QString &text, QWidget *parent)
{
    QFrame *block = legalSheetFrame(QStringLiteral("legal_plain_block"), parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(20, 18, 20, 18);
    column->addWidget(legalBodyLabel(text, QStringLiteral("legal_plain_text"), block));
    return block;
}

// Does not use legalSheetFrame because the dividing line is on the top edge here, between the bar
// and the scrolling text.
QWidget *legalBottomBar(const QColor &accent, const std::function<void()> &onBack, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("legal_bottom_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#legal_bottom_bar{background:{card};border-top:1px solid {border};}")));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 12);
    auto *back = new QPushButton(t("settings_back"), bar);
    back->setObjectName(QStringLiteral("legal_back_bottom"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), accent, 18));
    back->setMinimumHeight(44);
    back->setCursor(Qt::PointingHandCursor);
    // A single arg() call fills both %1 marks, so text and border share the accent.
    back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;"
                                       "border-radius:10px;font-weight:600;padding:0 16px;}")
                            .arg(StyleSheetBuilder::css(accent)));
    QObject::connect(back, &QPushButton::clicked, bar, [onBack]() {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    return bar;
}

} // namespace

// The first source that answers wins: the registered language service, then the current locale if
// one is set, then French.
AppLocale LegalDocumentContent::documentLocale()
{
    if (auto *language = ServiceRegistry::instance().findOrNull<LanguageService>())
        return language->getCurrentLocale();
    if (const std::optional<AppLocale> current = CurrentLocale::instance().locale())
        return *current;
    return AppLocale::frFR();
}

LegalDocumentContent::LegalDocumentContent(LegalDocumentType documentType, std::function<void()> onBack,
                                           QWidget *parent)
    : QWidget(parent)
    , m_type(documentType)
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("legal_document_view"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#legal_document_view{background:{surfaceMuted};}")));
    // Title and body are both fetched with this one value, so they cannot end up in different
    // languages.
    const AppLocale locale = documentLocale();
    const QString title = LegalDocuments::title(documentType, locale);
    const QString text = LegalDocuments::body(documentType, locale);
    const QList<LegalSection> sections = LegalDocuments::parseSections(text);
    const QColor accent = appColors().primary();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bars are given m_onBack because the onBack parameter was already moved from in the
    // initializer list.
    column->addWidget(legalTopBar(title, accent, m_onBack, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("legal_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width, which is what lets the wrapped labels break
    // their lines. With the horizontal bar switched off, anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("legal_body"));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 24);
    list->setSpacing(0);
    // first() must not be called on an empty list, and only the first section can carry an
    // introduction.
    const QString intro = sections.isEmpty() ? QString() : sections.first().intro.value_or(QString());
    list->addWidget(legalIntroBanner(documentType, title, intro, accent, body));
    if (sections.isEmpty()) {
        list->addWidget(legalPlainBlock(text.trimmed(), body));
    } else {
        for (const LegalSection &section : sections) {
            // A numbered heading always yields a title, so it gets a card. An untitled section is
            // the sole entry of a text without headings, as in N'Ko, and becomes a plain block.
            if (!section.title.isEmpty())
                list->addWidget(legalSectionCard(section, accent, body));
            else if (!section.body.isEmpty())
                list->addWidget(legalPlainBlock(section.body, body));
        }
    }
    // Takes up the spare height in a tall window, so the sections stay together at the top.
    list->addStretch(1);
    // Done once the body has its layout, the order Qt asks for; a layout added later would leave
    // the body invisible unless shown explicitly. The scroll area owns the body from here on.
    scroll->setWidget(body);
    // Only the scroll area has a stretch, so extra height goes to the text and the two bars keep
    // theirs.
    column->addWidget(scroll, 1);
    column->addWidget(legalBottomBar(accent, m_onBack, this));
}

} // namespace app
