/*
 * Lets the user pick one establishment from a list and hands the picked entry back to a waiting
 * coroutine. show() puts the dialog in a WindowOverlay and suspends until the overlay reports that
 * it closed. A tile closes the overlay with its entry, the close button without one, and show()
 * turns that value into an entry or nothing. Tiles first show a monogram, which a logo replaces if
 * one can be fetched. The static helpers derive names, monograms and logo addresses from the
 * entry's loosely typed fields.
 */
#include "app/modules/auth/views/widgets/instance_selection_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/services/http/http_client.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/network_image_cache.h"
#include "app/widgets/window_overlay.h"

#include <QCoroSignal>
#include <QEnterEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// One candidate: avatar, name, short name, blocked reason, arrow.
class SchoolChoiceTile : public QFrame {
public:
    // Keeps its own copy of the entry, so the tile can return it whole, including fields it does
    // not display.
    SchoolChoiceTile(const QVariantMap &entry, WindowOverlay *overlay, QWidget *parent)
        : QFrame(parent)
        , m_entry(entry)
        , m_overlay(overlay)
    {
        setObjectName(QStringLiteral("school_choice_tile"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);

        const QString name = InstanceSelectionDialog::displayName(entry);
        m_avatar = new QLabel(InstanceSelectionDialog::monogram(name), this);
        m_avatar->setObjectName(QStringLiteral("school_choice_avatar"));
        m_avatar->setFixedSize(52, 52);
        m_avatar->setAlignment(Qt::AlignCenter);
        m_avatar->setStyleSheet(
            StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};border-radius:14px;color:{primary};"
                                                     "font-size:16px;font-weight:800;letter-spacing:1px;")));
        row->addWidget(m_avatar);

        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        auto *title = new QLabel(name, this);
        title->setObjectName(QStringLiteral("school_choice_name"));
        title->setWordWrap(true);
        title->setStyleSheet(
            StyleSheetBuilder::themed(QStringLiteral("font-weight:bold;font-size:15px;color:{textPrimary};")));
        column->addWidget(title);
        const QString sigle = entry.value(QStringLiteral("sigle")).toString().trimmed();
        if (!sigle.isEmpty()) {
            auto *badge = new QLabel(sigle, this);
            badge->setObjectName(QStringLiteral("school_choice_sigle"));
            badge->setStyleSheet(StyleSheetBuilder::themed(
                QStringLiteral("background:{primaryContainer};color:{primary};border-radius:6px;"
                               "padding:2px 6px;font-size:11px;font-weight:600;")));
            // Together with the left alignment, keeps the badge as wide as its text instead of
            // spreading over the column.
            badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            column->addWidget(badge, 0, Qt::AlignLeft);
        }
        const QVariant accessible = entry.value(QStringLiteral("is_accessible"));
        // Only a real boolean false marks the account as blocked. A missing key gives an invalid
        // QVariant whose toBool() is also false, so without the type test such an entry would look
        // blocked.
        if (accessible.typeId() == QMetaType::Bool && !accessible.toBool()) {
            QString reason = entry.value(QStringLiteral("blocked_reason")).toString();
            if (reason.trimmed().isEmpty())
                reason = QStringLiteral("Compte non accessible");
            auto *blocked = new QLabel(reason, this);
            blocked->setObjectName(QStringLiteral("school_choice_blocked"));
            blocked->setWordWrap(true);
            blocked->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
            column->addWidget(blocked);
        }
        row->addLayout(column, 1);
        auto *arrow = new QLabel(this);
        arrow->setFixedSize(32, 32);
        arrow->setAlignment(Qt::AlignCenter);
        arrow->setStyleSheet(
            StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};border-radius:16px;")));
        arrow->setPixmap(
            AppIcons::pixmap(QStringLiteral("arrow-right"), ThemeTokens::current().primary, 18, devicePixelRatioF()));
        row->addWidget(arrow);
        restyle();
        // The task is not awaited: a QCoro task starts at once and goes on by itself, so the tile
        // is usable while the logo loads.
        loadLogo();
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        restyle();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        restyle();
    }
    // Clicks on the plain-text labels arrive here too, because QLabel leaves them unhandled and Qt
    // passes them to the parent. Closing the overlay is what resumes show().
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // A blocked account is still returned: the back end has the last word.
        if (m_overlay)
            m_overlay->closeWith(m_entry);
    }

private:
    // Rebuilds the whole style for the current hover state; the id selector keeps the border off
    // the labels inside.
    void restyle()
    {
        setStyleSheet(m_hovered ? StyleSheetBuilder::themed(
                          QStringLiteral("#school_choice_tile{border:1px solid {primary};border-radius:14px;"
                                         "background:{surfaceMuted};}"))
                                : StyleSheetBuilder::themed(
                                    QStringLiteral("#school_choice_tile{border:1px solid {border};border-radius:14px;"
                                                   "background:white;}")));
    }

    QCoro::Task<void> loadLogo()
    {
        // A missing logo reads as an empty string, for which no address comes back, and the
        // monogram stays.
        const std::optional<QString> url =
            InstanceSelectionDialog::logoUrlFromPath(m_entry.value(QStringLiteral("logo")).toString());
        if (!url)
            co_return;
        // The tile may be destroyed while the fetch is suspended. Members are therefore read
        // before the await, and afterwards only locals and this guarded pointer are used.
        QPointer<QLabel> avatar(m_avatar);
        const std::optional<QImage> image = co_await NetworkImageCache::instance().fetch(QUrl(*url), {}, *url);
        if (!avatar || !image)
            co_return;
        // setPixmap replaces the label's text. The image is fitted inside the square without
        // distortion: 104 x 52 becomes 52 x 26.
        avatar->setPixmap(QPixmap::fromImage(image->scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    QVariantMap m_entry;
    QPointer<WindowOverlay> m_overlay;
    QLabel *m_avatar = nullptr;
    bool m_hovered = false;
};

} // namespace

InstanceSelectionDialog::InstanceSelectionDialog(const QList<QVariantMap> &candidates, WindowOverlay *overlay,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_candidates(candidates)
{
    setObjectName(QStringLiteral("instance_selection_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#instance_selection_dialog{background:{surface};border-radius:20px;}")));
    // The header and count keep their natural height; the list below has the only stretch and
    // takes the rest, scrolling when the tiles do not fit.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};border-radius:12px;")));
    icon->setPixmap(
        AppIcons::pixmap(QStringLiteral("building"), ThemeTokens::current().primary, 22, devicePixelRatioF()));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("auth_select_school")), this);
    title->setObjectName(QStringLiteral("instance_selection_title"));
    title->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("font-weight:800;font-size:17px;color:{textPrimary};")));
    auto *hint = new QLabel(AppTranslations::tr(QStringLiteral("auth_select_school_hint")), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
    titles->addWidget(title);
    titles->addWidget(hint);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("instance_selection_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textMuted"), 18);
    close->setToolTip(AppTranslations::tr(QStringLiteral("common_close")));
    close->setAutoRaise(true);
    // Guarded because the lambda belongs to the dialog and must not reach an overlay that is
    // already gone.
    QPointer<WindowOverlay> guard(overlay);
    connect(close, &QToolButton::clicked, this, [guard]() {
        if (guard)
            guard->closeWith();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *pill = new QLabel(countText(int(candidates.size())), this);
    pill->setObjectName(QStringLiteral("instance_selection_count"));
    pill->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};color:{primary};border-radius:10px;"
                                                 "padding:3px 10px;font-size:12px;font-weight:600;")));
    column->addWidget(pill, 0, Qt::AlignLeft);

    auto *list = new QWidget;
    auto *tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    // One tile per candidate, in the order received; duplicates are not merged.
    for (const QVariantMap &entry : candidates)
        tiles->addWidget(new SchoolChoiceTile(entry, overlay, list));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("instance_selection_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

// French uses the singular for zero as well: 0 and 1 give "établissement", 2 gives
// "établissements".
QString InstanceSelectionDialog::countText(int count)
{
    return QString::number(count) + (count <= 1 ? QStringLiteral(" établissement") : QStringLiteral(" établissements"));
}

// "nom" wins over "name", and a fixed word stands in when both are empty. The result is thus not
// empty, though it may be blank, as nothing is trimmed here.
QString InstanceSelectionDialog::displayName(const QVariantMap &entry)
{
    const QString nom = entry.value(QStringLiteral("nom")).toString();
    if (!nom.isEmpty())
        return nom;
    const QString name = entry.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? QStringLiteral("École") : name;
}

// Takes the first letters of the first two words, or the first two letters of a single word:
// "Lycée Jean Moulin" gives "LJ", "Sorbonne" gives "SO", and blank text gives "?".
QString InstanceSelectionDialog::monogram(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

// Turns a stored logo path into a full address, or nothing when the path is absent or blank. An
// empty `baseUrl` means the default API address.
std::optional<QString> InstanceSelectionDialog::logoUrlFromPath(const std::optional<QString> &path,
                                                                const QString &baseUrl)
{
    if (!path)
        return std::nullopt;
    QString text = path->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString origin = baseUrl.isEmpty() ? defaultApiBaseUrl() : baseUrl;
    // Files are served from outside the API prefix, so a trailing "/api/v1" (7 characters) or
    // "/api" (4) is cut off and the rest serves as the origin.
    if (origin.endsWith(QLatin1String("/api/v1")))
        origin.chop(7);
    else if (origin.endsWith(QLatin1String("/api")))
        origin.chop(4);
    // A path that is already a full address is returned as it is, without using the origin.
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    // Must run before the tests below, which look at what remains: "public/storage/a.png" becomes
    // "storage/a.png" and ends as "/storage/a.png" after the origin.
    if (text.startsWith(QLatin1String("public/")))
        text = text.mid(7);
    // A leading slash means the path is complete from the origin on, so "/img/a.png" gets no
    // "/storage" in front.
    if (text.startsWith(QLatin1String("/storage")) || text.startsWith(QLatin1Char('/')))
        return origin + text;
    if (text.startsWith(QLatin1String("storage/")))
        return origin + QLatin1Char('/') + text;
    // Any other relative path is taken to lie under storage: "public/logos/a.png" was cut to
    // "logos/a.png" and ends as "/storage/logos/a.png".
    return origin + QStringLiteral("/storage/") + text;
}

// The list is taken by value so that it lives in the coroutine frame and does not depend on the
// caller's copy during the wait.
QCoro::Task<std::optional<QVariantMap>> InstanceSelectionDialog::show(QList<QVariantMap> candidates, QWidget *host)
{
    if (candidates.isEmpty())
        co_return std::nullopt;
    QWidget *window = host ? host : WindowOverlay::defaultHost();
    if (!window)
        co_return std::nullopt;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, true);
    // The overlay is both the parent and the thing to close, so the dialog lives no longer than
    // the overlay.
    auto *dialog = new InstanceSelectionDialog(candidates, overlay, overlay);
    // Sizes the dialog from the window and the number of entries, at 82 px per tile up to `limit`.
    // In a 1280 x 800 window the limit is 384 clamped to 360; 3 entries need 246, so the dialog is
    // 420 x 406 at (430, 197), while 10 entries stop at 160 + 360 = 520. With at least one entry,
    // the floor of 200 matters only in windows lower than 256.
    overlay->setPlacement([dialog](const QSize &size) {
        const int width = std::min(420, std::max(0, size.width() - 48));
        const int limit = std::clamp(int(size.height() * 0.48), 180, 360);
        const int height = std::min(size.height() - 56, 160 + std::min(limit, 82 * int(dialog->m_candidates.size())));
        dialog->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, std::max(height, 200));
    });
    overlay->show();
    // Qualified because the static show() of this class hides QWidget::show().
    dialog->QWidget::show();
    // Suspends without blocking the event loop, so the tiles, the close button and logo loading
    // keep working.
    const QVariant value = co_await qCoro(overlay, &WindowOverlay::closed);
    // Only a map counts as a choice; whatever else the overlay closes with is treated as a
    // dismissal.
    if (value.typeId() == QMetaType::QVariantMap)
        co_return value.toMap();
    co_return std::nullopt;
}

} // namespace app
