/*
 * Asks the user to confirm a switch to another school and hands a yes or no back to a waiting
 * coroutine. ask() unpacks the argument map, puts a dialog on a new overlay, gives the overlay a
 * placement function and suspends until the overlay's closed signal. The constructor builds the
 * whole box from the target school, the current name and the logo. The dialog has no result of its
 * own: its buttons call closeWith() on the shared overlay, and that is what ends the wait.
 */
#include "app/modules/schools/views/widgets/school_connect_confirm_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/views/widgets/school_logo_view.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

QString connectTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

// Tells whether a switch between two names is worth showing. Both are trimmed and compared without
// case, so " Lycee A " against "lycee a" gives false, as does a blank current name. A filled
// current name against an empty target gives true.
bool SchoolConnectConfirmDialog::showsFrom(const QString &currentName, const QString &targetName)
{
    const QString current = currentName.trimmed();
    return !current.isEmpty() && current.compare(targetName.trimmed(), Qt::CaseInsensitive) != 0;
}

// The overlay is both the Qt parent, so it deletes the dialog with itself, and the object the
// buttons close. It must not be null, since the click handlers call it directly.
SchoolConnectConfirmDialog::SchoolConnectConfirmDialog(const School &target, const QString &currentName,
                                                       const QString &logo, WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("school_connect_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector uses the object name set above, so the two must stay in step. It also keeps the
    // card background and radius off nested frames, labels included, because QLabel is a QFrame
    // too. Labels that set their own background below still override the transparent rule.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#school_connect_dialog"),
                            QStringLiteral("background:{card};border-radius:16px;"))
                      .rule(QStringLiteral("QLabel"), QStringLiteral("background:transparent;"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->addWidget(AppIcons::label(QStringLiteral("refresh"), QStringLiteral("primary"), 20, this));
    auto *title = new QLabel(connectTr("schools_connect_confirm_title"), this);
    title->setObjectName(QStringLiteral("school_connect_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;font-size:16px;")));
    header->addWidget(title, 1);
    auto *close = new QPushButton(this);
    close->setFlat(true);
    close->setToolTip(connectTr("common_cancel"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textMuted"), 18);
    connect(close, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(false); });
    header->addWidget(close);
    column->addLayout(header);
    auto *subtitle = new QLabel(connectTr("schools_connect_confirm_subtitle"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    column->addWidget(subtitle);

    // Decided once and used twice, so the box naming the current school and the "to" caption in
    // the target box appear or stay away together.
    const bool from = showsFrom(currentName, target.nom);
    if (from) {
        auto *box = new QLabel(connectTr("schools_connect_confirm_from") + QStringLiteral("\n") + currentName.trimmed(),
                               this);
        box->setObjectName(QStringLiteral("school_connect_from"));
        box->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("border:1px solid {border};border-radius:8px;padding:8px;color:{textSecondary};")));
        column->addWidget(box);
        column->addWidget(AppIcons::label(QStringLiteral("chevron-down"), QStringLiteral("primary"), 18, this), 0,
                          Qt::AlignHCenter);
    }
    auto *targetBox = new QFrame(this);
    targetBox->setObjectName(QStringLiteral("school_connect_target"));
    targetBox->setStyleSheet(StyleSheetBuilder()
                                 .rule(QStringLiteral("QFrame#school_connect_target"),
                                       QStringLiteral("background:{primaryContainer};border-radius:10px;"))
                                 .build());
    auto *targetRow = new QHBoxLayout(targetBox);
    QLabel *avatar = nullptr;
    // Without a logo the name's monogram fills the same 56 px square, so the texts beside it line
    // up alike in both cases. Either widget is held as a QLabel, which SchoolLogoView must
    // therefore remain.
    if (logo.isEmpty()) {
        avatar = new QLabel(SchoolDisplay::monogram(target.nom), targetBox);
        avatar->setObjectName(QStringLiteral("school_connect_monogram"));
        avatar->setFixedSize(56, 56);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("background:{surface};color:{primary};font-weight:800;font-size:18px;border-radius:12px;")));
    } else {
        auto *image = new SchoolLogoView(56, false, targetBox);
        image->showAddress(logo);
        avatar = image;
    }
    // Top alignment keeps the avatar level with the first text line when a long name or address
    // wraps.
    targetRow->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    if (from) {
        auto *to = new QLabel(connectTr("schools_connect_confirm_to"), targetBox);
        to->setObjectName(QStringLiteral("school_connect_to"));
        to->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
        texts->addWidget(to);
    }
    auto *name = new QLabel(target.nom, targetBox);
    name->setObjectName(QStringLiteral("school_connect_name"));
    name->setWordWrap(true);
    name->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;")));
    texts->addWidget(name);
    // A blank address or telephone adds no row, so whitespace in the data leaves no gap.
    if (!target.adresse.trimmed().isEmpty()) {
        auto *address = new QLabel(target.adresse.trimmed(), targetBox);
        address->setWordWrap(true);
        texts->addWidget(address);
    }
    if (!target.telephone.trimmed().isEmpty())
        texts->addWidget(new QLabel(target.telephone.trimmed(), targetBox));
    targetRow->addLayout(texts, 1);
    column->addWidget(targetBox);

    auto *effects = new QLabel(connectTr("schools_connect_confirm_effects"), this);
    effects->setWordWrap(true);
    effects->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{infoContainer};color:{textSecondary};border-radius:8px;padding:8px;")));
    column->addWidget(effects);

    auto *buttons = new QHBoxLayout();
    m_cancel = new QPushButton(connectTr("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("school_connect_cancel"));
    m_cancel->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:transparent;border:1px solid {borderStrong};border-radius:8px;"
                       "padding:8px;color:{textPrimary};}")));
    connect(m_cancel, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(false); });
    m_connect = new QPushButton(connectTr("schools_connect"), this);
    m_connect->setObjectName(QStringLiteral("school_connect_confirm"));
    AppIcons::setButtonIcon(m_connect, QStringLiteral("login"), QStringLiteral("onPrimary"), 16);
    m_connect->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:8px;"
                       "padding:8px;font-weight:700;}")));
    connect(m_connect, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(true); });
    // The stretch factors share the row one to two, giving the confirming button about twice the
    // width of the cancel button.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_connect, 2);
    column->addLayout(buttons);
}

// Reads "school" (a map), "current_name" and "logo" from the arguments. A missing name or logo
// becomes an empty string, which drops the current school's box or selects the monogram. The
// arguments are taken by value, so the coroutine keeps its own copy, and host is used only before
// the suspension.
QCoro::Task<QVariant> SchoolConnectConfirmDialog::ask(QVariant arguments, QWidget *host)
{
    // The overlay covers the host's top-level window rather than the host itself. With no window
    // at all the answer is false at once and nothing is shown.
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        co_return QVariant(false);
    const QVariantMap map = arguments.toMap();
    const School target = School::fromMap(map.value(QStringLiteral("school")).toMap());
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("school_connect_overlay"));
    auto *dialog = new SchoolConnectConfirmDialog(target, map.value(QStringLiteral("current_name")).toString(),
                                                  map.value(QStringLiteral("logo")).toString(), overlay);
    // Centres the dialog, at most 420 px wide and with at least 16 px left on each side: a 1000 px
    // window gives width 420 at x 290, a 360 px one gives 328 at x 16. Height follows the width
    // because the labels wrap; sizeHint() steps in when heightForWidth() gives no positive value.
    // The captured pointer stays usable as the dialog is the overlay's child.
    overlay->setPlacement([dialog](const QSize &size) {
        const int width = std::min(420, size.width() - 32);
        const int height = std::min(dialog->heightForWidth(width) > 0 ? dialog->heightForWidth(width)
                                                                       : dialog->sizeHint().height(),
                                    size.height() - 32);
        dialog->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    overlay->show();
    dialog->show();
    // Suspends without blocking the event loop; the signal's argument becomes the answer.
    const QVariant answer = co_await qCoro(overlay, &WindowOverlay::closed);
    // An invalid or empty variant converts to false, so closing without a value counts as a
    // refusal.
    co_return QVariant(answer.toBool());
}

} // namespace app
