/*
 * Draws the language button of the application bar and its menu, and carries a pick through to the
 * confirmation message. With a LanguageService in the registry the constructor builds a tool
 * button whose face is a painted flag and arrow; without one it shows a globe and stops there. A
 * click on a LanguageRow triggers its menu action, which closes the menu and goes through pick()
 * to the coroutine handleLanguageChange(), where the service is awaited. The face is repainted
 * when the service or CurrentLocale signals a change, and the rows are built anew whenever the
 * menu is about to show.
 */
#include "app/widgets/language_selector.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/service_registry.h"
#include "app/widgets/language_flag_icon.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_languages.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace app {

namespace {

constexpr int kFaceFlagHeight = 12;
constexpr int kFaceGap = 4;
// Both the side of the arrow's box and the height of the whole face, so a flag taller than this
// would be cut off.
constexpr int kArrowSize = 20;
constexpr int kItemHeight = 48;
constexpr int kItemFlagHeight = 14;
constexpr int kItemGap = 12;
constexpr int kItemFontPx = 14;
constexpr int kCheckSize = 20;
constexpr int kPlainIconSize = 24;

// One hook shared by all selectors, created on first use. While it is empty, showSnackbar() builds
// its own message.
LanguageSelector::SnackbarPresenter &presenter()
{
    static LanguageSelector::SnackbarPresenter hook;
    return hook;
}

// Coordinates are on a 24-unit grid scaled to the box. For the 20-pixel box u is 0.83, so the
// triangle runs from x 5.8 to 14.2 and from y 8.3 down to 12.5.
void paintDropArrow(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The material drop-down arrow: a triangle 10 wide and 5 high, centred.
    const double u = box.width() / 24.0;
    QPainterPath path;
    path.moveTo(box.left() + 7 * u, box.top() + 10 * u);
    path.lineTo(box.left() + 17 * u, box.top() + 10 * u);
    path.lineTo(box.left() + 12 * u, box.top() + 15 * u);
    path.closeSubpath();
    painter.fillPath(path, color);
}

QPixmap globePixmap(const QColor &color, int size, qreal dpr)
{
    // The pixmap holds size × dpr real pixels, but once the ratio is set the painter works in
    // logical ones: 24 at ratio 2 gives 48 × 48 pixels, still drawn with coordinates up to 24. A
    // new pixmap has undefined content, hence the transparent fill.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = size / 24.0;
    painter.setPen(QPen(color, 1.8 * u));
    const QRectF globe(3 * u, 3 * u, 18 * u, 18 * u);
    painter.drawEllipse(globe);
    painter.drawEllipse(QRectF(8.5 * u, 3 * u, 7 * u, 18 * u));
    painter.drawLine(QPointF(3 * u, 12 * u), QPointF(21 * u, 12 * u));
    painter.drawLine(QPointF(4.5 * u, 7.5 * u), QPointF(19.5 * u, 7.5 * u));
    painter.drawLine(QPointF(4.5 * u, 16.5 * u), QPointF(19.5 * u, 16.5 * u));
    return pixmap;
}

QPixmap checkCirclePixmap(const QColor &color, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = size / 24.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(2 * u, 2 * u, 20 * u, 20 * u));
    painter.setPen(QPen(Qt::white, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(7 * u, 12.5 * u);
    tick.lineTo(10.5 * u, 16 * u);
    tick.lineTo(17 * u, 9 * u);
    // drawPath() also fills with the current brush, so the brush is cleared to leave the tick a
    // bare stroke.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

QPixmap facePixmap(const QString &languageCode, const QColor &arrowColor, qreal dpr)
{
    const QSizeF flag = LanguageFlagIcon::flagSize(kFaceFlagHeight);
    // The flag's width is rounded up to keep its right edge inside: 1.4 × 12 = 16.8 becomes 17,
    // plus 4 and 20 makes 41. The arrow's box then starts at 21, and the flag sits (20 - 12) / 2 =
    // 4 from the top.
    const int width = static_cast<int>(std::ceil(flag.width())) + kFaceGap + kArrowSize;
    QPixmap pixmap(QSize(width, kArrowSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF flagRect(0, (kArrowSize - flag.height()) / 2.0, flag.width(), flag.height());
    LanguageFlagIcon::paintFlag(painter, flagRect, languageCode);
    paintDropArrow(painter, QRectF(width - kArrowSize, 0, kArrowSize, kArrowSize), arrowColor);
    return pixmap;
}

// One row of the menu: flag, the language's own name and, for the current
// language, a check mark. A click triggers the row's action.
class LanguageRow : public QWidget {
public:
    // `current` is fixed for the life of the row; the mark moves to another language only because
    // rebuildMenu() makes new rows.
    LanguageRow(QWidgetAction *action, const AppLocale &locale, bool current, QWidget *parent)
        : QWidget(parent)
        , m_action(action)
    {
        setFixedHeight(kItemHeight);
        setMinimumWidth(180);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent() needs to
        // add and remove its tint.
        setAttribute(Qt::WA_Hover);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->setSpacing(0);
        layout->addWidget(new LanguageFlagIcon(locale, kItemFlagHeight, this));
        layout->addSpacing(kItemGap);
        auto *name = new QLabel(AppLanguages::getLanguageName(locale), this);
        name->setObjectName(QStringLiteral("language_name"));
        QFont font = name->font();
        font.setPixelSize(kItemFontPx);
        font.setBold(current);
        name->setFont(font);
        const QColor textColor = current ? appColors().primary() : DynamicAppColors::darkText();
        name->setStyleSheet(QStringLiteral("color: %1;").arg(textColor.name()));
        layout->addWidget(name, 1);
        if (current) {
            auto *check = new QLabel(this);
            check->setObjectName(QStringLiteral("language_current_check"));
            check->setPixmap(checkCirclePixmap(appColors().primary(), kCheckSize, devicePixelRatioF()));
            layout->addWidget(check);
        }
    }

protected:
    // A release outside the row, as after dragging off it, picks nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 10));
    }

private:
    // Not owned. The ownership runs the other way: the action owns this row as its default widget.
    QWidgetAction *m_action;
};

} // namespace

LanguageSelector::LanguageSelector(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_service(ServiceRegistry::instance().findOrNull<LanguageService>())
{
    setObjectName(identityKey());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Decided once, here. In this form m_button and m_menu stay null, which updateFace() and
    // rebuildMenu() check for, and a service registered later does not bring the menu.
    if (!m_service) {
        m_plainIcon = new QLabel(this);
        m_plainIcon->setObjectName(identityKey() + QStringLiteral("_icon"));
        m_plainIcon->setPixmap(globePixmap(m_color, kPlainIconSize, devicePixelRatioF()));
        layout->addWidget(m_plainIcon);
        return;
    }

    m_button = new QToolButton(this);
    m_button->setObjectName(identityKey() + QStringLiteral("_button"));
    m_button->setAutoRaise(true);
    m_button->setPopupMode(QToolButton::InstantPopup);
    // The face already contains an arrow, so the style's own menu indicator is hidden.
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"
                                           "QToolButton::menu-indicator { image: none; width: 0px; }"));
    layout->addWidget(m_button);

    m_menu = new QMenu(this);
    m_menu->setObjectName(identityKey() + QStringLiteral("_menu"));
    m_menu->setWindowFlag(Qt::FramelessWindowHint);
    m_menu->setWindowFlag(Qt::NoDropShadowWindowHint, false);
    // Without this the window's square corners would show behind the 12px rounding of the style
    // sheet.
    m_menu->setAttribute(Qt::WA_TranslucentBackground);
    m_menu->setStyleSheet(QStringLiteral("QMenu { background: white; border: 1px solid rgba(0,0,0,20);"
                                         " border-radius: 12px; padding: 6px 0px; }"));
    m_button->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &LanguageSelector::rebuildMenu);
    // Filled once now so that menu() has its items before the first showing; aboutToShow refreshes
    // the check mark from then on.
    rebuildMenu();

    connect(m_service.data(), &LanguageService::currentLocaleChanged, this, &LanguageSelector::updateFace);
    connect(&CurrentLocale::instance(), &CurrentLocale::changed, this, &LanguageSelector::updateFace);
    updateFace();
}

// The button, menu and icon are children of this widget and go with it; the service is only
// watched through a QPointer.
LanguageSelector::~LanguageSelector() = default;

// Turns false if the service is destroyed, even though m_menu itself remains.
bool LanguageSelector::hasMenu() const
{
    return m_service != nullptr;
}
void LanguageSelector::setSnackbarPresenter(SnackbarPresenter hook)
{
    presenter() = std::move(hook);
}

void LanguageSelector::updateFace()
{
    if (!m_button || !m_service)
        return;
    const QPixmap face = facePixmap(m_service->getCurrentLocale().languageCode(), m_color, devicePixelRatioF());
    m_button->setIcon(QIcon(face));
    // Set in logical pixels, 41 × 20, because the button would otherwise scale the face down to
    // the style's default icon size.
    m_button->setIconSize(face.deviceIndependentSize().toSize());
    m_button->setToolTip(AppTranslations::tr(QStringLiteral("language_select")));
}

void LanguageSelector::rebuildMenu()
{
    if (!m_menu || !m_service)
        return;
    // The actions have the menu as parent, so clear() deletes them, and each takes its row along.
    // Rows therefore do not pile up over repeated openings.
    m_menu->clear();
    for (const AppLocale &locale : AppLanguages::supportedLocales()) {
        auto *action = new QWidgetAction(m_menu);
        action->setObjectName(itemName(locale.languageCode()));
        action->setText(AppLanguages::getLanguageName(locale));
        const bool current = m_service->isCurrentLanguage(locale);
        action->setCheckable(true);
        action->setChecked(current);
        action->setDefaultWidget(new LanguageRow(action, locale, current, m_menu));
        // The locale is captured by value because the loop's reference does not outlive the loop.
        // The menu is closed by hand, since triggering the action from inside a row does not close
        // it.
        connect(action, &QAction::triggered, this, [this, locale] {
            if (m_menu)
                m_menu->close();
            pick(locale);
        });
        m_menu->addAction(action);
    }
}

// A QCoro task starts at once, so everything up to the first suspension runs inside this call.
void LanguageSelector::pick(const AppLocale &locale)
{
    // Not awaited: the coroutine finishes by itself and reports through
    // languageChangeHandled.
    auto running = handleLanguageChange(locale);
    Q_UNUSED(running);
}

// The locale is taken by value: the coroutine's frame needs its own copy, as the caller's may be
// gone once it resumes.
QCoro::Task<bool> LanguageSelector::handleLanguageChange(AppLocale locale)
{
    // Looked up again rather than read from m_service, so the request goes to the service
    // registered at this moment.
    QPointer<LanguageService> service = ServiceRegistry::instance().findOrNull<LanguageService>();
    if (!service) {
        Q_EMIT languageChangeHandled(false);
        co_return false;
    }
    QPointer<LanguageSelector> self(this);
    const bool accepted = co_await service->changeLanguage(locale);
    // The selector may have been destroyed during the wait. From here on members are used only if
    // it still exists; otherwise the result is returned with no message and no signal.
    if (!self)
        co_return accepted;
    if (accepted)
        showSnackbar(AppTranslations::tr(QStringLiteral("language_changed")), AppLanguages::getLanguageName(locale));
    Q_EMIT languageChangeHandled(accepted);
    co_return accepted;
}

// A hook replaces the built-in message entirely and receives this selector as its anchor.
void LanguageSelector::showSnackbar(const QString &title, const QString &message)
{
    if (presenter()) {
        presenter()(this, title, message);
        return;
    }
    QWidget *host = window();
    const QString name = QStringLiteral("language_changed_snackbar");
    // Keeps one message per window. Deleting the old bar also cancels its timer, which has the bar
    // as context.
    if (QWidget *previous = host->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        delete previous;

    auto *bar = new QFrame(host);
    bar->setObjectName(name);
    // The background rule names the bar itself, because QLabel is a QFrame too and would match a
    // bare QFrame selector.
    bar->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 4px; }"
                                      "QLabel { color: white; background: transparent; }")
                           .arg(name, snackbarColor().name()));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(2);
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(QStringLiteral("snackbar_title"));
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    auto *messageLabel = new QLabel(message, bar);
    messageLabel->setObjectName(QStringLiteral("snackbar_message"));
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);

    constexpr int margin = 12;
    const int height = bar->sizeHint().height();
    // Placed by hand, outside any layout: in a 400 × 600 window a bar 50 high gets y = 600 - 50 -
    // 12 = 538 and width 376. The lower bounds of 0 cover windows smaller than the margins.
    bar->setGeometry(margin, std::max(0, host->height() - height - margin), std::max(0, host->width() - 2 * margin), height);
    bar->raise();
    bar->show();
    QTimer::singleShot(snackbarDurationMs(), bar, &QObject::deleteLater);
}

} // namespace app
