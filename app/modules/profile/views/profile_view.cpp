/*
 * Builds the profile page, a hero card beside or above a form card and a password card, and keeps
 * it in step with the controller. A change of user or loading state discards the page and builds
 * it again, while other signals refresh the form or the avatar in place. Typed text goes straight
 * to the controller's text controllers and is read back from them, so it outlives a rebuild. The
 * cards must exist before the width, form and avatar refreshes run, since those use pointers that
 * the card builders set. Photo choices pass through a popup menu opened at the controller's
 * request.
 */
#include "app/modules/profile/views/profile_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/profile/controllers/profile_controller.h"
#include "app/services/http/http_client.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/network_image_cache.h"
#include "app/widgets/text_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Treats a missing value, an empty string and one made only of spaces alike, so optional user
// fields can be tested once before being shown or used in a URL.
bool hasText(const std::optional<QString> &v)
{
    return v && !v->trimmed().isEmpty();
}

// The round avatar: the chosen picture, the stored photo or the initials,
// with a busy veil while a photo change runs.
class Avatar : public QWidget {
public:
    Avatar(QString initials, QWidget *parent)
        : QWidget(parent)
        , m_initials(std::move(initials))
    {
        setObjectName(QStringLiteral("profile_avatar"));
        // The size is fixed because paintEvent draws at constant coordinates inside this 104 by
        // 104 square; a change here means changing the ring, the disc and the arc as well.
        setFixedSize(104, 104);
    }
    // A null image is a valid argument: it brings the initials back, which is how refreshAvatar
    // clears an old photo.
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        update();
    }
    // Also true after data that could not be decoded was passed in, because such data gives a null
    // QImage.
    bool showsInitials() const { return m_image.isNull(); }

protected:
    // Paints from back to front: the ring, then the picture or the initials, then the busy veil.
    // The veil comes last so that it dims whichever of the two was drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring spans 2 to 102, which leaves room inside the 104 pixel widget for its 2 pixel
        // pen. The disc below is inset by 2 more on each side, 4 to 100, so the picture stays
        // within the ring.
        const QRectF ring(2, 2, 100, 100);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.setBrush(QColor(255, 255, 255, 50));
        p.drawEllipse(ring);
        const QRectF disc(4, 4, 96, 96);
        if (!m_image.isNull()) {
            QPainterPath clip;
            clip.addEllipse(disc);
            // The round clip applies to the picture alone; restoring the painter afterwards keeps
            // it from affecting the veil and the arc.
            p.save();
            p.setClipPath(clip);
            p.drawImage(disc, m_image.scaled(96, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            p.restore();
        } else {
            QFont f = font();
            f.setPixelSize(34);
            f.setWeight(QFont::ExtraBold);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(disc, Qt::AlignCenter, m_initials);
        }
        if (m_busy) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawEllipse(disc);
            p.setPen(QPen(Qt::white, 3));
            // Insetting the 96 pixel disc by 34 on each side leaves a 28 pixel square in the
            // centre. Qt counts arc angles in sixteenths of a degree, hence the factor 16: the arc
            // starts at twelve o'clock and runs 270 degrees counterclockwise.
            p.drawArc(disc.adjusted(34, 34, -34, -34), 90 * 16, 270 * 16);
        }
    }

private:
    QString m_initials;
    QImage m_image;
    bool m_busy = false;
};

// The style rule is tied to the object name, so the background and border do not spread to the
// child widgets. The theme colours are filled in first and the name after, so the %1 marker has to
// pass through themed() untouched.
QWidget *card(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    // A plain QWidget needs this attribute to paint the background given in a style sheet. The
    // same holds for the other named boxes built below.
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(StyleSheetBuilder::themed(
                         QStringLiteral("#%1{background:{card};border:1px solid {border};border-radius:16px;}"))
                         .arg(name));
    return w;
}

// The style is applied as given, so callers that use colour placeholders must run them through
// StyleSheetBuilder::themed first. Word wrap is on by default, and a label that has to stay on one
// line turns it off again.
QLabel *text(const QString &s, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(s, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

// An icon of the set in a fixed colour, for the rows of the profile.
QLabel *profileIcon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(size, size);
    // The parent's pixel ratio is passed along so the icon can be drawn for that screen's density;
    // without a parent the ratio falls back to 1.0.
    l->setPixmap(AppIcons::pixmap(name, colour, size, parent ? parent->devicePixelRatioF() : 1.0));
    return l;
}

// An icon before a text, on one line.
QWidget *iconText(const QString &icon, const QColor &colour, const QString &s, const QString &style, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(profileIcon(icon, colour, 16, row));
    layout->addWidget(text(s, style, row), 1);
    return row;
}

} // namespace

// A role label on the user wins over the role itself, so a label of "  Tuteur " shows as "Tuteur"
// whatever the role is. A missing or blank label falls back to a fixed French name, and a missing
// role counts as student.
QString ProfileView::roleDisplay(const User &user)
{
    if (hasText(user.roleLabel))
        return user.roleLabel->trimmed();
    switch (user.role.value_or(UserRole::student)) {
    case UserRole::admin: return QStringLiteral("Administrateur");
    case UserRole::teacher: return QStringLiteral("Enseignant");
    case UserRole::parent: return QStringLiteral("Parent");
    // Student leaves the switch and shares the final return, which also covers a role value
    // outside the listed cases.
    case UserRole::student: break;
    }
    return QStringLiteral("Étudiant");
}

// Takes the first character of prenom and then of nom, both trimmed: "awa" and "diop" give "AD".
// If one is blank the other stands alone, and if both are blank the result is "?", so the avatar
// is not left without text.
QString ProfileView::initials(const User &user)
{
    QString out;
    const QString p = user.prenom.trimmed();
    const QString n = user.nom.trimmed();
    if (!p.isEmpty())
        out += p.at(0);
    if (!n.isEmpty())
        out += n.at(0);
    return out.isEmpty() ? QStringLiteral("?") : out.toUpper();
}

// Removes a trailing "/api" and then the slashes left at the end, so "host/api" and "host//api"
// both become "host". The result must not end in a slash because resolveProfilePhotoUrl appends
// paths that start with one.
QString ProfileView::apiOrigin(const QString &baseUrl)
{
    QString origin = baseUrl;
    if (origin.endsWith(QLatin1String("/api")))
        origin.chop(4);
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

// Turns a stored photo value into a full address, or nothing when it is blank. Absolute http and
// https values pass through unchanged apart from trimming. For the rest, "storage/a.jpg",
// "public/a.jpg" and plain "a.jpg" all end as origin + "/storage/a.jpg", while "/img/a.jpg" keeps
// its own path under the origin. The prefix tests must stay ahead of the last return, which would
// otherwise put "/storage/" in front of a path that already has it.
std::optional<QString> ProfileView::resolveProfilePhotoUrl(const std::optional<QString> &photo, const QString &origin)
{
    if (!hasText(photo))
        return std::nullopt;
    const QString p = photo->trimmed();
    if (p.startsWith(QLatin1String("http://")) || p.startsWith(QLatin1String("https://")))
        return p;
    if (p.startsWith(QLatin1String("/storage")))
        return origin + p;
    if (p.startsWith(QLatin1String("storage/")))
        return origin + QLatin1Char('/') + p;
    // The seven characters dropped are "public/" itself, which is replaced by "/storage/".
    if (p.startsWith(QLatin1String("public/")))
        return origin + QStringLiteral("/storage/") + p.mid(7);
    if (p.startsWith(QLatin1Char('/')))
        return origin + p;
    return origin + QStringLiteral("/storage/") + p;
}

// A controller can be passed in; otherwise the registered one is used. It is dereferenced at once,
// so passing null requires that a ProfileController can be found in the registry.
ProfileView::ProfileView(ProfileController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<ProfileController>())
    , m_accent(0x1A, 0x52, 0x76)
{
    // Runs before the signals are connected, so the view does not hear what is emitted during this
    // call. The rebuild at the end of the constructor picks up the resulting state instead.
    m_controller->onInit();
    setObjectName(QStringLiteral("profile_view"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    root->addWidget(m_states);
    auto *loading = text(QStringLiteral("…"),
                         StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:28px;")), m_states);
    loading->setObjectName(QStringLiteral("profile_loading"));
    loading->setAlignment(Qt::AlignCenter);
    // The order of insertion matters: loading becomes index 0 and the signed-out message index 1,
    // and rebuild selects them by these numbers. The page itself is added after them, so replacing
    // it does not shift either index.
    m_states->addWidget(loading);
    auto *none = text(t("profile_not_logged"),
                      StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:16px;")), m_states);
    none->setObjectName(QStringLiteral("profile_not_logged"));
    none->setAlignment(Qt::AlignCenter);
    m_states->addWidget(none);

    // These two signals change what the page contains, so they rebuild it whole. The ones below
    // alter only enabled states, visibility, captions or the picture, and leave the existing
    // widgets and the scroll position alone.
    connect(m_controller, &ProfileController::userChanged, this, &ProfileView::rebuild);
    connect(m_controller, &ProfileController::isLoadingChanged, this, &ProfileView::rebuild);
    connect(m_controller, &ProfileController::isEditingChanged, this, &ProfileView::refreshForm);
    connect(m_controller, &ProfileController::isSavingChanged, this, &ProfileView::refreshForm);
    connect(m_controller, &ProfileController::isChangingPasswordChanged, this, &ProfileView::refreshForm);
    connect(m_controller, &ProfileController::selectedGenreChanged, this, &ProfileView::refreshForm);
    connect(m_controller, &ProfileController::hasPendingSyncChanged, this, &ProfileView::refreshForm);
    connect(m_controller, &ProfileController::photoPreviewChanged, this, &ProfileView::refreshAvatar);
    connect(m_controller, &ProfileController::isPhotoBusyChanged, this, &ProfileView::refreshAvatar);
    connect(m_controller, &ProfileController::photoSheetRequested, this, &ProfileView::openSheet);
    rebuild();
}

// The 32 pixels taken off are the page's left and right margins of 16 each, so the test sees the
// width the cards can really use.
bool ProfileView::isWideLayout() const
{
    return ResponsiveLayout::fitsTwoColumns(width() - 32);
}

// Drops the old page, then shows the loading text, the signed-out text or a fresh page, tested in
// that order: while loading is on, a user that is already present is not shown.
void ProfileView::rebuild()
{
    if (m_content) {
        m_states->removeWidget(m_content);
        // Deletion is put off until control returns to the event loop, so a rebuild set off by a
        // button on the page does not destroy that button during its own click. The connections of
        // the old line edits to the text controllers end when the edits are deleted.
        m_content->deleteLater();
        m_content = nullptr;
        // These pointers lead into the page being discarded. Clearing them, along with m_content,
        // lets refreshForm and refreshAvatar return early while no page exists, and keeps the
        // lists from gathering widgets of earlier pages.
        m_banner = nullptr;
        m_avatar = nullptr;
        m_photoButtons.clear();
        m_editable.clear();
        m_pairs.clear();
    }
    if (m_controller->isLoading()) {
        m_states->setCurrentIndex(0);
        return;
    }
    if (!m_controller->user()) {
        m_states->setCurrentIndex(1);
        return;
    }
    auto *scroll = new QScrollArea(m_states);
    scroll->setObjectName(QStringLiteral("profile_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("profile_page"));
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#profile_page{background:{surfaceMuted};}")));
    scroll->setWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 48);
    column->setSpacing(20);

    m_banner = new QWidget(page);
    m_banner->setObjectName(QStringLiteral("profile_pending_banner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    m_banner->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#profile_pending_banner{background:{warningContainer};border:1px solid {warningBorder};"
                       "border-radius:12px;}")));
    auto *bl = new QHBoxLayout(m_banner);
    bl->addWidget(profileIcon(QStringLiteral("cloud-off"), ThemeTokens::current().warning, 20, m_banner));
    bl->addWidget(
        text(t("profile_pending_sync"), StyleSheetBuilder::themed(QStringLiteral("color:{warning};")), m_banner), 1);
    column->addWidget(m_banner);

    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setSpacing(20);
    // The hero has to stay the first item of m_columns, because applyWidth fetches item 0 to set
    // its width.
    m_columns->addWidget(buildHero(*m_controller->user()), 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(buildForm());
    right->addWidget(buildPassword());
    m_columns->addLayout(right, 1);
    // The cards were created without a parent. Adding this layout to the page's column makes them
    // children of the page, which then owns them and deletes them with itself.
    column->addLayout(m_columns);
    column->addStretch(1);

    m_content = scroll;
    m_states->addWidget(scroll);
    m_states->setCurrentWidget(scroll);
    // The new page may get no resize event of its own through this view, so the current width is
    // applied here. The two refreshes then set everything the builders leave open, such as the
    // save button's caption, the enabled states and the banner's visibility.
    applyWidth();
    refreshForm();
    refreshAvatar();
}

// Creates the avatar and the photo buttons as a side effect, and stores them for refreshAvatar.
// The values shown are read from the user once, so a later change appears only through rebuild.
QWidget *ProfileView::buildHero(const User &user)
{
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("profile_hero_card"));
    auto *hl = new QVBoxLayout(hero);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    auto *upper = new QWidget(hero);
    upper->setObjectName(QStringLiteral("profile_hero_upper"));
    upper->setAttribute(Qt::WA_StyledBackground);
    // The gradient ends in the accent at three quarters of its strength: red 26, green 82 and blue
    // 118 become about 20, 62 and 89.
    const QColor dark = QColor::fromRgbF(m_accent.redF() * 0.75, m_accent.greenF() * 0.75, m_accent.blueF() * 0.75);
    upper->setStyleSheet(QStringLiteral("#profile_hero_upper{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                        "stop:0 %1,stop:1 %2);border-top-left-radius:20px;"
                                        "border-top-right-radius:20px;}")
                             .arg(m_accent.name(), dark.name()));
    auto *ul = new QVBoxLayout(upper);
    ul->setContentsMargins(20, 24, 20, 20);
    ul->setSpacing(8);
    auto *avatarRow = new QWidget(upper);
    // This box has no layout, so its children are placed by hand. The avatar fills the top left
    // 104 pixels, and the 32 pixel camera button at 76 reaches 108, still inside the 110 box. The
    // button is created after the avatar and therefore lies above it.
    avatarRow->setFixedSize(110, 110);
    m_avatar = new Avatar(initials(user), avatarRow);
    auto *camera = new QPushButton(avatarRow);
    AppIcons::setButtonIcon(camera, QStringLiteral("camera"), QStringLiteral("primary"), 18);
    camera->setObjectName(QStringLiteral("profile_photo_camera_button"));
    camera->setFixedSize(32, 32);
    camera->move(76, 76);
    camera->setStyleSheet(QStringLiteral("QPushButton{background:white;border-radius:16px;border:none;}"));
    connect(camera, &QPushButton::clicked, m_controller, &ProfileController::showPhotoOptions);
    ul->addWidget(avatarRow, 0, Qt::AlignHCenter);
    auto *change = new QPushButton(t("profile_photo_change"), upper);
    AppIcons::setButtonIcon(change, QStringLiteral("edit"), QStringLiteral("onPrimary"), 16);
    change->setObjectName(QStringLiteral("profile_photo_change"));
    change->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:white;}"
                                         "QPushButton:disabled{color:rgba(255,255,255,120);}"));
    connect(change, &QPushButton::clicked, m_controller, &ProfileController::showPhotoOptions);
    ul->addWidget(change, 0, Qt::AlignHCenter);
    // Both buttons lead to the same request, and refreshAvatar disables them together while a
    // photo change runs.
    m_photoButtons = {camera, change};
    auto *name = text(user.fullName(), QStringLiteral("color:white;font-weight:bold;font-size:22px;"), upper);
    name->setObjectName(QStringLiteral("profile_full_name"));
    name->setAlignment(Qt::AlignCenter);
    ul->addWidget(name);
    auto *role = text(roleDisplay(user), QStringLiteral("background:rgba(255,255,255,50);color:white;"
                                                        "border-radius:10px;padding:3px 12px;"),
                      upper);
    role->setObjectName(QStringLiteral("profile_role_badge"));
    // Undoes the wrapping that text() turns on, so the badge remains a single line sized to its
    // words.
    role->setWordWrap(false);
    ul->addWidget(role, 0, Qt::AlignHCenter);
    if (!user.email.isEmpty()) {
        auto *email = text(user.email, QStringLiteral("color:rgba(255,255,255,200);"), upper);
        email->setAlignment(Qt::AlignCenter);
        ul->addWidget(email);
    }
    hl->addWidget(upper);

    auto *lower = new QWidget(hero);
    lower->setObjectName(QStringLiteral("profile_hero_lower"));
    lower->setAttribute(Qt::WA_StyledBackground);
    lower->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("#profile_hero_lower{background:white;border-bottom-left-radius:20px;"
                                                 "border-bottom-right-radius:20px;border:1px solid {border};}")));
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(18, 16, 18, 18);
    ll->setSpacing(12);
    ll->addWidget(text(t("profile_school_section"),
                       StyleSheetBuilder::themed(
                           QStringLiteral("color:{textSecondary};font-size:11px;font-weight:bold;letter-spacing:1px;")),
                       lower));
    // The order of this table is the order on screen. Each row pairs an optional value with the
    // translation key of its caption and its icon name, so a new detail needs only one more line
    // here.
    const struct {
        std::optional<QString> value;
        const char *key;
        const char *icon;
    } rows[] = {
        {user.instanceName, "profile_instance", "building"},
        {user.instanceSigle, "profile_school_sigle", "tag"},
        {user.anneeScolaire, "profile_school_year", "calendar"},
        {user.instanceAdresse, "profile_school_address", "map-pin"},
        {user.instanceTelephone, "profile_school_phone", "phone"},
        {user.instanceEmail, "profile_school_email", "mail"},
        {user.instanceSite, "profile_school_site", "globe"},
        {user.code, "profile_detail_code", "hash"},
        {user.profession, "profile_detail_profession", "briefcase"},
        {user.telephone, "profile_field_phone", "smartphone"},
    };
    for (const auto &row : rows) {
        // A row without a value is left out entirely, caption and icon included, rather than shown
        // empty.
        if (!hasText(row.value))
            continue;
        auto *r = new QHBoxLayout;
        r->addWidget(profileIcon(QString::fromLatin1(row.icon), m_accent, 18, lower), 0, Qt::AlignTop);
        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(
            text(t(row.key), StyleSheetBuilder::themed(QStringLiteral("color:{textDisabled};font-size:11px;")), lower));
        pair->addWidget(text(*row.value, StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};")), lower));
        r->addLayout(pair, 1);
        ll->addLayout(r);
    }
    ll->addSpacing(6);
    auto *logout = new QPushButton(t("profile_logout"), lower);
    AppIcons::setButtonIcon(logout, QStringLiteral("logout"), QStringLiteral("error"), 18);
    logout->setObjectName(QStringLiteral("profile_logout"));
    logout->setMinimumHeight(42);
    logout->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{surface};border:1.5px solid {error};color:{error};"
                       "border-radius:10px;font-weight:600;}")));
    // The controller is the context object, so Qt drops this connection when the controller is
    // destroyed; the QPointer is a second check before the call. The save and password buttons are
    // connected the same way.
    connect(logout, &QPushButton::clicked, m_controller, [c = QPointer<ProfileController>(m_controller)]() {
        if (c)
            c->logout();
    });
    ll->addWidget(logout);
    hl->addWidget(lower);
    return hero;
}

// Needs a signed-in user, which rebuild has checked before calling, since the role box
// dereferences it. The buttons and fields get their enabled and visible states from refreshForm,
// not here.
QWidget *ProfileView::buildForm()
{
    QWidget *form = card(QStringLiteral("profile_form_card"), nullptr);
    auto *fl = new QVBoxLayout(form);
    fl->setContentsMargins(20, 20, 20, 20);
    fl->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->addWidget(profileIcon(QStringLiteral("user"), ThemeTokens::current().primary, 22, form), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(t("profile_personal_section"), QStringLiteral("font-weight:bold;font-size:16px;"), form));
    titles->addWidget(
        text(t("profile_subtitle"), StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")), form));
    header->addLayout(titles, 1);
    m_edit = new QPushButton(t("common_edit"), form);
    AppIcons::setButtonIcon(m_edit, QStringLiteral("edit"), QStringLiteral("primary"), 16);
    m_edit->setObjectName(QStringLiteral("profile_edit_button"));
    connect(m_edit, &QPushButton::clicked, m_controller, &ProfileController::toggleEditMode);
    header->addWidget(m_edit, 0, Qt::AlignTop);
    fl->addLayout(header);

    // Builds a captioned line edit tied both ways to a text controller and adds it to m_editable,
    // so that refreshForm can lock and unlock it with the others.
    auto field = [&](const QString &name, const char *key, const QString &icon, TextController *controller) {
        auto *box = new QWidget(form);
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        bl->addWidget(iconText(icon, ThemeTokens::current().textLabel, t(key),
                               StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;")), box));
        auto *edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setText(controller->text());
        // textEdited fires for typing but not for setText, so a value written by the controller is
        // not sent back to it.
        connect(edit, &QLineEdit::textEdited, controller, &TextController::setText);
        connect(controller, &TextController::textChanged, edit, [edit](const QString &s) {
            // When the change came from typing in this edit, the texts already match and nothing
            // is written. Without the test, setText would move the cursor to the end after each
            // keystroke in the middle of a word.
            if (edit->text() != s)
                edit->setText(s);
        });
        bl->addWidget(edit);
        m_editable << edit;
        return box;
    };
    // Puts two boxes on one row and records the row in m_pairs, so applyWidth can stack them when
    // the card is narrow.
    auto pair = [&](QWidget *a, QWidget *b) {
        auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
        row->addWidget(a);
        row->addWidget(b);
        m_pairs << row;
        fl->addLayout(row);
    };
    pair(field(QStringLiteral("profile_prenom"), "profile_detail_firstname", QStringLiteral("user"),
               m_controller->prenomController()),
         field(QStringLiteral("profile_nom"), "profile_detail_lastname", QStringLiteral("user"),
               m_controller->nomController()));
    pair(field(QStringLiteral("profile_email"), "profile_field_email", QStringLiteral("mail"),
               m_controller->emailController()),
         field(QStringLiteral("profile_telephone"), "profile_field_phone", QStringLiteral("smartphone"),
               m_controller->telephoneController()));
    fl->addWidget(field(QStringLiteral("profile_adresse"), "profile_field_address", QStringLiteral("map-pin"),
                        m_controller->adresseController()));
    auto *genreBox = new QWidget(form);
    auto *gl = new QVBoxLayout(genreBox);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(text(t("profile_detail_gender"),
                       StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;")), genreBox));
    m_genre = new QComboBox(genreBox);
    m_genre->setObjectName(QStringLiteral("profile_genre"));
    // The visible text is translated, but the controller receives the fixed item data, so the
    // stored value does not depend on the language. refreshForm relies on this order, with
    // "Masculin" at 0 and "Feminin" at 1.
    m_genre->addItem(t("inscription_form_gender_male"), QStringLiteral("Masculin"));
    m_genre->addItem(t("inscription_form_gender_female"), QStringLiteral("Feminin"));
    // activated fires only when the user picks an item, so the setCurrentIndex call in refreshForm
    // does not loop back into the controller.
    connect(m_genre, &QComboBox::activated, this,
            [this](int index) { m_controller->setSelectedGenre(m_genre->itemData(index).toString()); });
    gl->addWidget(m_genre);
    pair(field(QStringLiteral("profile_profession"), "profile_detail_profession", QStringLiteral("briefcase"),
               m_controller->professionController()),
         genreBox);

    auto *roleBox = new QWidget(form);
    roleBox->setObjectName(QStringLiteral("profile_role_box"));
    roleBox->setAttribute(Qt::WA_StyledBackground);
    roleBox->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#profile_role_box{background:{surfaceMuted};border:1px solid {border};"
                       "border-radius:10px;}")));
    auto *rl = new QHBoxLayout(roleBox);
    rl->addWidget(profileIcon(QStringLiteral("shield"), ThemeTokens::current().primary, 20, roleBox), 0, Qt::AlignTop);
    auto *rc = new QVBoxLayout;
    rc->addWidget(text(t("users_role_label"),
                       StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:11px;")), roleBox));
    rc->addWidget(text(roleDisplay(*m_controller->user()), QStringLiteral("font-weight:600;"), roleBox));
    rc->addWidget(text(t("profile_role_readonly_hint"),
                       StyleSheetBuilder::themed(QStringLiteral("color:{textDisabled};font-size:11px;")), roleBox));
    rl->addLayout(rc, 1);
    fl->addWidget(roleBox);

    m_editButtons = new QWidget(form);
    auto *eb = new QHBoxLayout(m_editButtons);
    eb->setContentsMargins(0, 8, 0, 0);
    m_cancel = new QPushButton(t("common_cancel"), m_editButtons);
    m_cancel->setObjectName(QStringLiteral("profile_cancel"));
    m_cancel->setMinimumHeight(42);
    connect(m_cancel, &QPushButton::clicked, m_controller, &ProfileController::cancelEdit);
    m_save = new QPushButton(m_editButtons);
    m_save->setObjectName(QStringLiteral("profile_save"));
    m_save->setMinimumHeight(42);
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                                         "font-weight:600;}")
                              .arg(m_accent.name()));
    connect(m_save, &QPushButton::clicked, m_controller, [c = QPointer<ProfileController>(m_controller)]() {
        if (c)
            c->saveChanges();
    });
    // The stretch factors 1 and 2 share out the spare width so that saving gets the larger button.
    eb->addWidget(m_cancel, 1);
    eb->addWidget(m_save, 2);
    fl->addWidget(m_editButtons);
    return form;
}

// These fields are kept out of m_editable on purpose of use: a password can be changed without
// entering edit mode. Only the button reacts to a running change, through refreshForm.
QWidget *ProfileView::buildPassword()
{
    QWidget *box = card(QStringLiteral("profile_password_card"), nullptr);
    auto *pl = new QVBoxLayout(box);
    pl->setContentsMargins(20, 20, 20, 20);
    pl->setSpacing(12);
    pl->addWidget(iconText(QStringLiteral("lock"), ThemeTokens::current().primary, t("profile_security_section"),
                           QStringLiteral("font-weight:bold;font-size:16px;"), box));
    pl->addWidget(
        text(t("profile_security_subtitle"), StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")), box));
    const struct {
        const char *name;
        const char *key;
        TextController *controller;
    } fields[] = {{"profile_old_password", "profile_old_password", m_controller->currentPasswordController()},
                  {"profile_new_password", "profile_new_password", m_controller->newPasswordController()},
                  {"profile_confirm_password", "profile_confirm_password", m_controller->confirmPasswordController()}};
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(t(f.key));
        // The text is taken from the controller as in the form above, and a change made there,
        // such as emptying a field, reaches the edit through textChanged.
        edit->setText(f.controller->text());
        TextController *controller = f.controller;
        connect(edit, &QLineEdit::textEdited, controller, &TextController::setText);
        connect(controller, &TextController::textChanged, edit, [edit](const QString &s) {
            if (edit->text() != s)
                edit->setText(s);
        });
        pl->addWidget(edit);
    }
    m_changePassword = new QPushButton(box);
    m_changePassword->setObjectName(QStringLiteral("profile_change_password"));
    m_changePassword->setMinimumHeight(42);
    m_changePassword->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;"
                                                   "border-radius:10px;padding:0 16px;font-weight:600;}")
                                        .arg(m_accent.name()));
    connect(m_changePassword, &QPushButton::clicked, m_controller,
            [c = QPointer<ProfileController>(m_controller)]() {
                if (c)
                    c->changePassword();
            });
    pl->addWidget(m_changePassword, 0, Qt::AlignRight);
    return box;
}

// Copies the controller's state onto the existing widgets and can be called at any time: it does
// nothing without a page, and running it twice gives the same result.
void ProfileView::refreshForm()
{
    if (!m_content)
        return;
    const bool editing = m_controller->isEditing();
    const bool saving = m_controller->isSaving();
    for (QWidget *w : m_editable) {
        w->setEnabled(editing);
        w->setStyleSheet(editing ? QStringLiteral("background:white;")
                                 : StyleSheetBuilder::themed(QStringLiteral("background:{surfaceMuted};")));
    }
    m_genre->setEnabled(editing);
    // Any value other than "Feminin", an empty one included, shows the first item.
    m_genre->setCurrentIndex(m_controller->selectedGenre() == QLatin1String("Feminin") ? 1 : 0);
    m_edit->setVisible(!editing);
    m_editButtons->setVisible(editing);
    // Saving and cancelling are both blocked while a save runs, so it cannot be started twice or
    // cancelled halfway from here.
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setText(saving ? t("common_loading") : t("common_save"));
    const bool changing = m_controller->isChangingPassword();
    m_changePassword->setEnabled(!changing);
    m_changePassword->setText(changing ? t("common_loading") : t("profile_change_password"));
    m_banner->setVisible(m_controller->hasPendingSync());
}

// Chooses the picture in a fixed order: the preview of a newly chosen photo, then the stored photo
// from the cache, then the same photo fetched from the network. The initials show when none of
// these gives an image.
void ProfileView::refreshAvatar()
{
    auto *avatar = static_cast<Avatar *>(m_avatar);
    if (!avatar)
        return;
    const bool busy = m_controller->isPhotoBusy();
    avatar->setBusy(busy);
    for (QPushButton *b : m_photoButtons)
        b->setEnabled(!busy);
    if (const auto &preview = m_controller->photoPreview(); preview && !preview->isEmpty()) {
        avatar->setImage(QImage::fromData(*preview));
        return;
    }
    // Clears the picture before looking for the stored one, so a removed photo disappears and an
    // old one does not linger during a fetch.
    avatar->setImage(QImage());
    const std::optional<QString> url =
        resolveProfilePhotoUrl(m_controller->user() ? m_controller->user()->photo : std::nullopt,
                               apiOrigin(defaultApiBaseUrl()));
    if (!url)
        return;
    // A cached picture is set at once, without waiting for a coroutine, so the initials do not
    // flash up between two refreshes.
    if (auto cached = NetworkImageCache::instance().cached(*url)) {
        avatar->setImage(*cached);
        return;
    }
    // A picture that fails to load leaves the initials.
    [](QPointer<QWidget> target, QString address) -> QCoro::Task<void> {
        // The target and the address are parameters rather than captures because a coroutine
        // copies its parameters into its own frame, while captures would vanish with the temporary
        // lambda at the first suspension.
        HeaderMap headers;
        headers.insert("Accept", "image/*");
        const std::optional<QImage> image = co_await NetworkImageCache::instance().fetch(QUrl(address), headers, address);
        // A rebuild may have deleted the avatar while the fetch was waiting; the QPointer is then
        // null and the picture is dropped.
        if (target && image)
            static_cast<Avatar *>(target.data())->setImage(*image);
    }(QPointer<QWidget>(avatar), *url);
}

// Opens the photo menu without blocking. The removal entry appears only when canRemove is true.
void ProfileView::openSheet(bool canRemove)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profile_photo_sheet"));
    // Each request creates a new menu, so it has to delete itself on closing; otherwise old menus
    // would pile up as children of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(t("users_photo_select_title"));
    QPointer<ProfileController> c(m_controller);
    // Wraps a photo action so that it is handed to closeSheetThen instead of being started
    // directly from the click. The controller is tested twice, on the click and again when the
    // action starts, since it may be gone by then.
    auto run = [c](std::function<QCoro::Task<void>(ProfileController *)> action) {
        if (!c)
            return;
        c->closeSheetThen([c, action]() -> QCoro::Task<void> {
            if (c)
                co_await action(c.data());
        });
    };
    menu->addAction(
        AppIcons::icon(QStringLiteral("image"), ThemeTokens::current().textLabel, 18), t("eleve_detail_photo_gallery"),
        this, [run]() {
            run([](ProfileController *x) { return x->pickAndUploadPhoto(ProfileController::PhotoSource::gallery); });
        });
    menu->addAction(
        AppIcons::icon(QStringLiteral("camera"), ThemeTokens::current().textLabel, 18), t("eleve_detail_photo_camera"),
        this, [run]() {
            run([](ProfileController *x) { return x->pickAndUploadPhoto(ProfileController::PhotoSource::camera); });
        });
    if (canRemove) {
        menu->addAction(AppIcons::icon(QStringLiteral("trash"), ThemeTokens::current().error, 18),
                        t("profile_photo_remove"), this,
                        [run]() { run([](ProfileController *x) { return x->removePhoto(); }); });
    }
    // Lets the controller close the menu as well. The menu is the receiver, so the connection ends
    // with it.
    connect(m_controller, &ProfileController::photoSheetCloseRequested, menu, &QMenu::close);
    // popup returns at once, while the menu is still open. That is why the entries above hold
    // their own copies of run instead of references to this method's locals.
    menu->popup(mapToGlobal(rect().center()));
}

void ProfileView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// Arranges the page for the current width: first the hero against the cards, then the field pairs
// inside the form. It runs on each resize and after each rebuild.
void ProfileView::applyWidth()
{
    if (!m_columns)
        return;
    const bool wide = isWideLayout();
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setSpacing(wide ? 24 : 20);
    // The wide layout pins the hero to 300 pixels. In the narrow one, setFixedWidth raises both
    // the minimum and the maximum to Qt's largest size, so the next step must bring the minimum
    // back to 0 for the hero to shrink with the window.
    if (QLayoutItem *item = m_columns->itemAt(0); item && item->widget())
        item->widget()->setFixedWidth(wide ? 300 : QWIDGETSIZE_MAX);
    if (QLayoutItem *item = m_columns->itemAt(0); item && item->widget() && !wide)
        item->widget()->setMinimumWidth(0);
    // Works out the room inside the form card. Both cases take off 32 for the page margins and 40
    // for the card's padding; the wide one also takes off the 300 hero and the 24 gap. A wide view
    // of 1000 leaves 604, so pairs sit side by side, while a narrow one of 560 leaves 488, under
    // the limit of 520, so they stack.
    const int pairWidth = wide ? width() - 32 - 300 - 24 - 40 : width() - 32 - 40;
    for (QBoxLayout *pair : m_pairs) {
        pair->setDirection(pairWidth >= 520 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        pair->setSpacing(pairWidth >= 520 ? 12 : 14);
    }
}

} // namespace app
