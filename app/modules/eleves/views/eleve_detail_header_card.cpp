/*
 * Lays out the top band of the student page from a student map and reports taps as signals,
 * leaving the response to whoever connects to them. The constructor builds everything once: strip,
 * back button, avatar, name and chips. buildAvatar chooses between the photo and the initial
 * according to photoAddressOf, and taps on the photo come back through eventFilter. Nothing
 * updates the content later, so a changed student needs a new card.
 */
#include "app/modules/eleves/views/eleve_detail_header_card.h"

#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/auth_cached_eleve_photo.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/person_photos.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The initial on a tint of the accent, in a circle.
QLabel *eleveHeaderInitial(const QString &initial, const QColor &accent, int size, QWidget *parent)
{
    auto *label = new QLabel(initial, parent);
    label->setObjectName(QStringLiteral("eleve_detail_initial"));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    // The disc is the accent at 12 % opacity, and the letter uses the accent as given.
    QColor fill = accent;
    fill.setAlphaF(0.12);
    // The first arg call fills %1 and %2 together, the second fills %3. Half the size as radius
    // makes the square a circle: 72 gives 36.
    label->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:%3px;font-weight:800;font-size:26px;")
                             .arg(StyleSheetBuilder::css(fill), StyleSheetBuilder::css(accent))
                             .arg(size / 2));
    return label;
}

} // namespace

// Needs both a server id and a non-empty photo name. When either is missing it returns nullopt,
// and buildAvatar draws the initial without creating a photo widget.
std::optional<QString> EleveDetailHeaderCard::photoAddressOf(const QVariantMap &eleve)
{
    const std::optional<qint64> id = EleveDetailRules::serverIdOf(eleve.value(QStringLiteral("id")));
    const std::optional<QString> photo = EleveDetailRules::nonEmptyText(eleve, QStringLiteral("photo"));
    if (!id || !photo)
        return std::nullopt;
    return PersonPhotos::authenticatedElevePhotoImageUrl(QString::number(*id), *photo);
}

EleveDetailHeaderCard::EleveDetailHeaderCard(const QVariantMap &eleve, const QColor &accent, bool photoActions,
                                             QWidget *parent)
    : QFrame(parent)
    , m_accent(accent)
{
    setObjectName(QStringLiteral("eleve_detail_header"));
    setAttribute(Qt::WA_StyledBackground);
    // The strip runs from the accent on the left to the same colour at 65 % opacity on the right.
    QColor faded = accent;
    faded.setAlphaF(0.65);
    // The selectors name their objects because children inherit this sheet: a bare QFrame rule
    // would also put the border on the chips and on each QLabel, which is a QFrame too. The strip
    // repeats the card's radius on its top corners so that it follows the rounded edge. The accent
    // colours are filled in by arg before the builder receives the rule.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#eleve_detail_header"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("QWidget#eleve_detail_header_strip"),
                            QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);"
                                           "border-top-left-radius:{radius.lg};border-top-right-radius:{radius.lg};")
                                .arg(StyleSheetBuilder::css(accent), StyleSheetBuilder::css(faded)))
                      .rule(QStringLiteral("QLabel#eleve_detail_name"),
                            QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.title};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(10);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("eleve_detail_header_strip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setFixedHeight(6);
    column->addWidget(strip);

    auto *row = new QHBoxLayout();
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(12);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("eleve_detail_back"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow-left"), ThemeTokens::current().textPrimary, 22));
    m_back->setIconSize(QSize(22, 22));
    connect(m_back, &QToolButton::clicked, this, &EleveDetailHeaderCard::backRequested);
    row->addWidget(m_back, 0, Qt::AlignTop);
    row->addWidget(buildAvatar(eleve, photoActions), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(6);
    m_name = new QLabel(EleveDetailRules::headerName(eleve), this);
    m_name->setObjectName(QStringLiteral("eleve_detail_name"));
    m_name->setWordWrap(true);
    // Room for two lines plus 8 pixels: a line spacing of 20 gives 48. A name that wraps further
    // is cut on screen, though nameText() still returns it whole.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 8);
    texts->addWidget(m_name);
    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("eleve_detail_chips"));
    auto *flow = new FlowLayout(chips, 6);
    // The status chip is made in either case and comes first, followed by the matricule and the
    // class when there is one. chipTexts() gives the same order.
    const bool enrolled = EleveDetailRules::hasEnrolment(eleve);
    flow->addWidget(enrolled ? chip(QStringLiteral("check"), AppTranslations::tr(QStringLiteral("eleve_view_inscrit")),
                                    ElevePalette::detailEnrolledText(), ElevePalette::cardEnrolledFill())
                             : chip(QStringLiteral("alert-circle"),
                                    AppTranslations::tr(QStringLiteral("eleve_view_non_inscrit")),
                                    ElevePalette::detailNotEnrolledText(), ElevePalette::cardNotEnrolledFill()));
    if (const auto matricule = EleveDetailRules::nonEmptyText(eleve, QStringLiteral("matricule")))
        flow->addWidget(chip(QStringLiteral("hash"), *matricule, ElevePalette::detailMatriculeText(),
                             ElevePalette::cardNotEnrolledFill()));
    const QString classLabel = EleveDetailRules::classLabel(eleve);
    if (!classLabel.isEmpty()) {
        // The class chip follows the student's accent, with a 10 % tint behind text in the full
        // colour; the other chips use palette colours.
        QColor tint = accent;
        tint.setAlphaF(0.10);
        flow->addWidget(chip(QStringLiteral("school"), classLabel, accent, tint));
    }
    texts->addWidget(chips);
    row->addLayout(texts, 1);
    column->addLayout(row);
}

// Returns a fixed square holder with either the initial or the photo inside. m_photo stays null
// with the initial, which is what showsPhoto() reports. It reads m_accent, so that member must be
// set before the call.
QWidget *EleveDetailHeaderCard::buildAvatar(const QVariantMap &eleve, bool photoActions)
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("eleve_detail_avatar"));
    holder->setFixedSize(kAvatarSize, kAvatarSize);
    // The camera badge sits on the circle's lower right edge, above the
    // photo (made last).
    const auto addBadge = [this, holder, photoActions]() {
        // m_camera then stays null, so users of cameraBadge() have to check it.
        if (!photoActions)
            return;
        constexpr int badge = 26;
        m_camera = new QToolButton(holder);
        m_camera->setObjectName(QStringLiteral("eleve_detail_camera_badge"));
        m_camera->setCursor(Qt::PointingHandCursor);
        m_camera->setFixedSize(badge, badge);
        // With an avatar of 72 and a badge of 26 the badge starts at 46 on both axes and ends
        // flush with the holder's lower right corner.
        m_camera->move(kAvatarSize - badge, kAvatarSize - badge);
        m_camera->setIcon(AppIcons::icon(QStringLiteral("camera"), Qt::white, 14));
        m_camera->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:2px solid white;border-radius:13px;}")
                                    .arg(StyleSheetBuilder::css(m_accent)));
        connect(m_camera, &QToolButton::clicked, this, &EleveDetailHeaderCard::cameraTapped);
    };
    const QString initial = EleveDetailRules::initial(eleve);
    // A local copy lets the placeholder below capture plain values and not the card, so calling it
    // later does not depend on this object.
    const QColor accent = m_accent;
    const std::optional<QString> address = photoAddressOf(eleve);
    if (!address) {
        eleveHeaderInitial(initial, accent, kAvatarSize, holder);
        addBadge();
        return holder;
    }
    // Makes a new label without a parent at each call, since the photo widget receives this
    // function and not a finished label.
    const auto placeholder = [initial, accent]() -> QWidget * {
        return eleveHeaderInitial(initial, accent, kAvatarSize, nullptr);
    };
    // The second builder ignores its two arguments and gives the same initial, so both cases look
    // alike.
    m_photo = new AuthCachedElevePhoto(
        *address, QSize(kAvatarSize, kAvatarSize), placeholder,
        [placeholder](const QString &, const QString &) { return placeholder(); },
        EleveDetailRules::photoCacheKey(eleve), holder);
    m_photo->setObjectName(QStringLiteral("eleve_detail_photo"));
    // Cuts the square to a circle. Qt also limits mouse events to the visible part, so a press in
    // a corner does not reach the photo.
    m_photo->setMask(QRegion(0, 0, kAvatarSize, kAvatarSize, QRegion::Ellipse));
    m_photo->setCursor(Qt::PointingHandCursor);
    // Sends the photo's events through eventFilter, where a mouse release becomes photoTapped.
    m_photo->installEventFilter(this);
    addBadge();
    return holder;
}

// Builds the pill and also records its text in m_chipTexts, so it should be called once for each
// chip shown, in display order.
QWidget *EleveDetailHeaderCard::chip(const QString &icon, const QString &text, const QColor &fg, const QColor &bg)
{
    auto *pill = new QFrame(this);
    pill->setObjectName(QStringLiteral("eleve_detail_chip"));
    pill->setAttribute(Qt::WA_StyledBackground);
    // Limited to the pill by its object name, as the icon and text labels inside are QFrames as
    // well and would otherwise get the same fill.
    pill->setStyleSheet(QStringLiteral("QFrame#eleve_detail_chip{background:%1;border-radius:10px;}")
                            .arg(StyleSheetBuilder::css(bg)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 9, 3);
    row->setSpacing(4);
    auto *glyph = new QLabel(pill);
    // The pixmap is drawn for the card's current pixel ratio so that the small icon stays sharp on
    // dense screens.
    glyph->setPixmap(AppIcons::pixmap(icon, fg, 12, devicePixelRatioF()));
    row->addWidget(glyph);
    auto *label = new QLabel(text, pill);
    label->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(StyleSheetBuilder::css(fg)));
    // Keeps a long class or matricule from stretching the row; text beyond 260 pixels is cut.
    label->setMaximumWidth(260);
    row->addWidget(label);
    m_chipTexts << text;
    return pill;
}

QString EleveDetailHeaderCard::nameText() const
{
    return m_name->text();
}

QStringList EleveDetailHeaderCard::chipTexts() const
{
    return m_chipTexts;
}

// Only the photo has this filter installed. Without a photo m_photo is null and matches no watched
// object. A release on the photo is consumed by returning true; other events go on to the base
// class.
bool EleveDetailHeaderCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT photoTapped();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace app
