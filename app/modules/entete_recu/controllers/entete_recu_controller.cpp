/*
 * Holds the editing state of the header designer: one style object with its zones, the selected
 * key, the picked images and the preview bytes. Start-up resolves the rights, then load() fills
 * this state from the settings. An edit changes m_style, copies the centred lines into the three
 * older text fields where zones are concerned, and ends in touchPreview(), which tells the views
 * to read again. Nothing reaches the server before save(), which sends the style, the older texts,
 * the picked files and the clear flags together. Coroutines take a guard first and test it after
 * waiting, since the controller can go meanwhile.
 */
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"

#include "app/data/models/entete_recu_values.h"
#include "app/data/models/parametre_app.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace app {

namespace {

const QString kDefaultTitre = QStringLiteral("République de Guinée");
const QString kDefaultSousTitre =
    QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");

// Absent and blank text both come out as an empty string, so callers need a single isEmpty() test.
QString enteteTrimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// The text after the last ":" of a selection key.
QString enteteKeyId(const QString &key)
{
    // "line:zone_17" gives "zone_17"; a key without a colon, such as "banner", gives an empty id.
    const qsizetype at = key.lastIndexOf(QLatin1Char(':'));
    return at < 0 ? QString() : key.mid(at + 1);
}

// Prefers the URL and falls back to the stored reference when the URL is absent or only spaces.
// The chosen value comes back untrimmed, and may itself be absent.
std::optional<QString> enteteReference(const std::optional<QString> &url, const std::optional<QString> &stored)
{
    const QString u = enteteTrimmed(url);
    return u.isEmpty() ? stored : url;
}

// A picked image wider than 2000 px comes back at that width as a JPEG of
// quality 92 (as the gallery hands it); any other file as it was picked.
PickedFile enteteFittedPick(PickedFile picked)
{
    // Bytes that do not decode as an image take the same way out as small images: the file passes
    // through unchanged.
    QImage image;
    if (!image.loadFromData(picked.bytes) || image.width() <= 2000)
        return picked;
    // The height follows in proportion: 4000 x 1000 becomes 2000 x 500.
    const QImage scaled = image.scaledToWidth(2000, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "JPEG", 92))
        return picked;
    // The path supplies the name when the pick has none. Only the last extension is replaced, so
    // "photo.v2.png" becomes "photo.v2.jpg".
    const QString source = picked.name.isEmpty() ? QFileInfo(picked.path).fileName() : picked.name;
    const QString base = QFileInfo(source).completeBaseName();
    picked.bytes = jpeg;
    picked.name = (base.isEmpty() ? QStringLiteral("image") : base) + QStringLiteral(".jpg");
    // The file on disk still holds the unscaled image, so the path is dropped and the new bytes
    // stand alone.
    picked.path.clear();
    picked.contentType = "image/jpeg";
    return picked;
}

} // namespace

EnteteRecuController::EnteteRecuController(Options options, QObject *parent)
    : ControllerBase(parent)
    , m_options(std::move(options))
{
}

// The line holders are created without a parent and belong to the hash. This frees those that
// onClose() did not; after onClose() the hash is empty and nothing is deleted twice.
EnteteRecuController::~EnteteRecuController()
{
    qDeleteAll(m_lineControllers);
}

// A service supplied through the options wins; otherwise the registered one is used, and
// registered first if need be.
ParametreAppApiService *EnteteRecuController::parametreService() const
{
    if (m_options.service)
        return m_options.service();
    return &ParametreAppApiService::ensureRegistered();
}

// Can be null when no session service is registered. The rights then stay at their defaults.
JwtApiService *EnteteRecuController::session() const
{
    if (m_options.session)
        return m_options.session();
    return ServiceRegistry::instance().findOrNull<JwtApiService>();
}

// The prefix depends on the column, so the key of a zone changes when it moves: "meta_5" is
// "meta:meta_5" on the left and "line:meta_5" in the centre. Build the key again after a column
// change.
QString EnteteRecuController::zoneKey(const EnteteRecuFreeLine &zone)
{
    return (zone.column == QLatin1String("left") ? QStringLiteral("meta:") : QStringLiteral("line:")) + zone.id;
}

// ---- lifecycle ----

void EnteteRecuController::onInit()
{
    whenDone(resolvePermissionsAndLoad(), []() {});
}

QCoro::Task<void> EnteteRecuController::resolvePermissionsAndLoad()
{
    // Taken before the first wait. After a co_await the controller may be destroyed, and no member
    // may be touched until this has been tested.
    const Guard alive = guard();
    PermissionFlags flags;
    if (JwtApiService *s = session()) {
        co_await s->refreshMyPermissionsFromApi();
        if (!alive)
            co_return;
        // The general settings rights also count here: "modifier_configuration" alone grants both
        // viewing and editing, "afficher_configuration" alone grants viewing.
        const bool configView = s->hasPermission(QStringLiteral("afficher_configuration"));
        const bool configEdit = s->hasPermission(QStringLiteral("modifier_configuration"));
        flags.view = s->hasPermission(QStringLiteral("afficher_entete_recu")) || configView || configEdit;
        // Seeing the settings is not changing them.
        flags.edit = s->hasPermission(QStringLiteral("modifier_entete_recu")) || configEdit;
    }
    // Must precede load(), which tests canView() and stops with an error message when the right is
    // missing.
    setPermissions(flags);
    co_await load();
}

void EnteteRecuController::onClose()
{
    titreController.clear();
    sousTitreController.clear();
    ligne3Controller.clear();
    footerController.clear();
    qDeleteAll(m_lineControllers);
    // Empties the hash after the deletes, so that neither the destructor nor a later lookup meets
    // a freed holder.
    m_lineControllers.clear();
}

// Announces a change to the preview, the toolbar and the line list together, as one edit can show
// in all three. Call it last, once m_style and m_selectedKey agree, because listeners may read
// them during the signal.
void EnteteRecuController::touchPreview()
{
    Q_EMIT previewChanged();
    Q_EMIT toolbarChanged();
    Q_EMIT linesChanged();
}

// Signals only a real change, so setting the same value again costs the views nothing. setSaving()
// and setError() work the same way.
void EnteteRecuController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void EnteteRecuController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

void EnteteRecuController::setError(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT stateChanged();
}

// ---- load ----

QCoro::Task<void> EnteteRecuController::load()
{
    const Guard alive = guard();
    if (!canView()) {
        setLoading(false);
        setError(AppTranslations::tr(QStringLiteral("entete_recu_no_permission")));
        co_return;
    }
    // Numbers this load. If a second load starts while the first still waits, the first finds its
    // ticket outdated when its answer comes and leaves both the data and the loading flag to the
    // second.
    const quint64 ticket = m_loads.next();
    setLoading(true);
    setError(QString());
    // Unsaved picks and pending removals belong to the state being replaced. Left in place, the
    // next save() would send them on top of the freshly loaded settings.
    m_bannerFile.reset();
    m_imgGaucheFile.reset();
    m_imgDroiteFile.reset();
    m_clearBanner = m_clearImgGauche = m_clearImgDroite = false;
    try {
        ParametreAppApiService *svc = parametreService();
        const ParametreAppApiService::ConfigResult result = co_await svc->getConfigApp();
        if (!alive || !m_loads.isCurrent(ticket))
            co_return;
        // A success without data counts as a failure, since there is nothing to show.
        if (result.success && result.data) {
            co_await applyLoaded(*result.data);
            if (!alive || !m_loads.isCurrent(ticket))
                co_return;
        } else {
            setError(result.message.isEmpty() ? AppTranslations::tr(QStringLiteral("entete_recu_load_error"))
                                              : result.message);
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        setError(QString::fromUtf8(e.what()));
    }
    // A load that has been overtaken does not switch the indicator off while the newer one is
    // still running.
    if (alive && m_loads.isCurrent(ticket))
        setLoading(false);
}

// Fills the state in two stages: texts, style and selection at once, then the images when their
// downloads end. The settings are taken by value, so they live in the coroutine's own frame across
// the waits.
QCoro::Task<void> EnteteRecuController::applyLoaded(ParametreApp config)
{
    const Guard alive = guard();
    titreController.setText(config.enteteRecuTitre.value_or(QString()));
    sousTitreController.setText(config.enteteRecuSousTitre.value_or(QString()));
    ligne3Controller.setText(config.enteteRecuLigne3.value_or(QString()));
    m_ecoleNom = enteteTrimmed(config.nom);
    m_ecoleDevise = enteteTrimmed(config.devise);
    m_ecoleIre = enteteTrimmed(config.ire);
    m_ecoleDce = enteteTrimmed(config.dce);
    m_ecoleTelephone = enteteTrimmed(config.telephone);
    m_ecoleEmail = enteteTrimmed(config.email);

    EnteteRecuStyle style = config.enteteRecuStyle ? EnteteRecuStyle::fromVariant(QVariant(*config.enteteRecuStyle))
                                                   : EnteteRecuStyle();
    // A style without zones gets its zones from the three older texts and the school's name and
    // motto. With an empty stored title the title passed on is "République de Guinée", while
    // titreController keeps the empty value until syncLegacyFromStyle() copies the zone texts
    // back.
    if (style.allZones().isEmpty()) {
        const QString storedSous = config.enteteRecuSousTitre.value_or(QString());
        const QString storedTitre = config.enteteRecuTitre.value_or(QString());
        const QList<EnteteRecuFreeLine> seeded = style.effectiveLines(
            storedTitre.isEmpty() ? kDefaultTitre : storedTitre, storedSous.isEmpty() ? kDefaultSousTitre : storedSous,
            config.enteteRecuLigne3, m_ecoleNom, m_ecoleDevise);
        style = style.withAllZones(seeded);
    }
    footerController.setText(style.footerText);
    m_style = style;
    // Reads m_style, so it has to follow the assignment above.
    refreshLineControllers();

    const QList<EnteteRecuFreeLine> zones = m_style.allZones();
    // The selection starts on something that exists in the loaded style: the banner in image mode,
    // else the first zone, else the border.
    if (m_style.mode == QLatin1String("image"))
        m_selectedKey = QStringLiteral("banner");
    else
        m_selectedKey = zones.isEmpty() ? QStringLiteral("border") : zoneKey(zones.first());
    // Announced before the downloads, so the texts can appear without waiting for the images.
    Q_EMIT stateChanged();
    touchPreview();

    // The four previews at once.
    auto logo = loadPreviewBytes(config.logoUrl, config.logo);
    auto banner = loadPreviewBytes(config.enteteRecuBannerUrl, config.enteteRecuBanner);
    auto left = loadPreviewBytes(config.enteteRecuImgGaucheUrl, config.enteteRecuImgGauche);
    auto right = loadPreviewBytes(config.enteteRecuImgDroiteUrl, config.enteteRecuImgDroite);
    // The tasks are already running when the first is awaited, so the wait is about that of the
    // slowest image and not the sum of the four.
    std::optional<QByteArray> logoBytes = co_await logo;
    std::optional<QByteArray> bannerBytes = co_await banner;
    std::optional<QByteArray> leftBytes = co_await left;
    std::optional<QByteArray> rightBytes = co_await right;
    if (!alive)
        co_return;
    // An image that is absent or could not be fetched clears the old preview here, unlike after a
    // save, where reloadSavedImages() keeps it.
    m_logoBytes = std::move(logoBytes);
    m_bannerBytes = std::move(bannerBytes);
    m_imgGaucheBytes = std::move(leftBytes);
    m_imgDroiteBytes = std::move(rightBytes);
    touchPreview();
}

// Turns an image reference into bytes, or into nothing. The arguments are taken by value because
// several of these tasks run side by side and outlast the call that started them.
QCoro::Task<std::optional<QByteArray>> EnteteRecuController::loadPreviewBytes(std::optional<QString> url,
                                                                              std::optional<QString> stored)
{
    const QString reference = enteteTrimmed(enteteReference(url, stored));
    if (reference.isEmpty())
        co_return std::nullopt;
    try {
        ParametreAppApiService *svc = parametreService();
        std::optional<QByteArray> bytes = co_await svc->loadImage(reference);
        // An empty answer is reported as no image, so callers test one condition.
        if (bytes && bytes->isEmpty())
            co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception &) {
        // The error stops here, so one broken image cannot fail the whole load or save.
        co_return std::nullopt;
    }
}

// ---- line holders and older texts ----

TextController *EnteteRecuController::lineControllerFor(const QString &id, const QString &text)
{
    // The text argument serves only to fill a new holder; an existing one keeps its own text. The
    // hash owns the result, so a caller must not delete it, nor keep it past the removal of its
    // zone.
    if (TextController *found = m_lineControllers.value(id))
        return found;
    auto *made = new TextController();
    made->setText(text);
    m_lineControllers.insert(id, made);
    return made;
}

TextController *EnteteRecuController::existingLineController(const QString &id) const
{
    // Null for an id without a holder; this lookup does not create one.
    return m_lineControllers.value(id);
}

// Brings the holders in line with m_style after the whole style was replaced. Holders of zones
// that are gone are deleted, the others take the zone's text. No holder is created here;
// lineControllerFor() does that on demand.
void EnteteRecuController::refreshLineControllers()
{
    QHash<QString, QString> texts;
    for (const EnteteRecuFreeLine &zone : m_style.allZones())
        texts.insert(zone.id, zone.text);
    for (auto it = m_lineControllers.begin(); it != m_lineControllers.end();) {
        if (!texts.contains(it.key())) {
            delete it.value();
            // erase() already returns the next entry, so the iterator advances by hand only in the
            // other branch.
            it = m_lineControllers.erase(it);
        } else {
            it.value()->setText(texts.value(it.key()));
            ++it;
        }
    }
}

// Copies the first three centred or full-width lines into the older title, subtitle and third-line
// fields, in order. With lines A, B, C, D the fields hold A, B and C; with A alone the other two
// are emptied. Run it after m_style has changed.
void EnteteRecuController::syncLegacyFromStyle()
{
    QStringList texts;
    for (const EnteteRecuFreeLine &zone : m_style.lines)
        if (zone.column == QLatin1String("center") || zone.column == QLatin1String("full"))
            texts << zone.text;
    // With no such line the older texts stay as they are, so they are not wiped by a style made of
    // side columns.
    if (texts.isEmpty())
        return;
    titreController.setText(texts.value(0));
    sousTitreController.setText(texts.size() > 1 ? texts.at(1) : QString());
    ligne3Controller.setText(texts.size() > 2 ? texts.at(2) : QString());
}

// Fills the older fields from a preset. It takes the centred lines, or all of m_style.lines when
// none is centred. Unlike syncLegacyFromStyle(), it leaves a field untouched when there is no line
// for it.
void EnteteRecuController::seedLegacyTextsFromLines()
{
    QStringList centred;
    QStringList all;
    for (const EnteteRecuFreeLine &zone : m_style.lines) {
        all << zone.text;
        if (zone.column == QLatin1String("center"))
            centred << zone.text;
    }
    const QStringList &texts = centred.isEmpty() ? all : centred;
    if (!texts.isEmpty())
        titreController.setText(texts.at(0));
    if (texts.size() > 1)
        sousTitreController.setText(texts.at(1));
    if (texts.size() > 2)
        ligne3Controller.setText(texts.at(2));
}

// ---- selection ----

void EnteteRecuController::select(const QString &key)
{
    // The key is stored unchecked. One that matches no zone is harmless to readers:
    // selectedFreeLine() then finds nothing.
    m_selectedKey = key;
    touchPreview();
}

// Searches by id instead of the full key, so the column prefix plays no part. The result is a
// copy; changes go through changeZone().
std::optional<EnteteRecuFreeLine> EnteteRecuController::selectedFreeLine() const
{
    if (!isZoneSelected())
        return std::nullopt;
    const QString id = enteteKeyId(m_selectedKey);
    for (const EnteteRecuFreeLine &zone : m_style.allZones())
        if (zone.id == id)
            return zone;
    return std::nullopt;
}

EnteteRecuLineStyle EnteteRecuController::selectedLineStyle() const
{
    // The footer has its own style outside the zones, so it is tested first. With no text selected
    // the standard style gives the toolbar something to show.
    if (isFooterSelected())
        return m_style.footerStyle;
    if (const std::optional<EnteteRecuFreeLine> zone = selectedFreeLine())
        return zone->style;
    return EnteteRecuLineStyle::standard();
}

EnteteRecuImageSlot EnteteRecuController::selectedImageSlot() const
{
    // Falls back to the left slot when no image is selected. The setters therefore test
    // isImageSlotSelected() before they write.
    return isRightImageSelected() ? m_style.rightImage : m_style.leftImage;
}

// ---- formatting ----

void EnteteRecuController::changeSelectedStyle(const std::function<EnteteRecuLineStyle(EnteteRecuLineStyle)> &change)
{
    if (!isTextSelected())
        return;
    if (isFooterSelected()) {
        m_style.footerStyle = change(m_style.footerStyle);
        touchPreview();
        return;
    }
    const QString id = enteteKeyId(m_selectedKey);
    // A selected id that no longer exists makes changeZone() return false, and the views are not
    // told to repaint.
    if (changeZone(id, [&change](EnteteRecuFreeLine zone) {
            zone.style = change(zone.style);
            return zone;
        }))
        touchPreview();
}

// Edits one zone in a copy of the full list and writes the list back through withAllZones(). The
// change runs once, on the first zone with that id, before true is returned; on false it has not
// run and m_style is untouched. Signals are left to the caller.
bool EnteteRecuController::changeZone(const QString &id,
                                      const std::function<EnteteRecuFreeLine(EnteteRecuFreeLine)> &change)
{
    QList<EnteteRecuFreeLine> zones = m_style.allZones();
    for (EnteteRecuFreeLine &zone : zones) {
        if (zone.id != id)
            continue;
        zone = change(zone);
        m_style = m_style.withAllZones(zones);
        return true;
    }
    return false;
}

void EnteteRecuController::setColor(const QString &hex)
{
    const QString color = normalizeEnteteHex(hex);
    changeSelectedStyle([&color](EnteteRecuLineStyle s) {
        s.color = color;
        return s;
    });
}

void EnteteRecuController::setFontSize(double size)
{
    // Sizes outside the range are pulled to its ends: 2 becomes 5 and 40 becomes 36.
    const double clamped = std::clamp(size, 5.0, 36.0);
    changeSelectedStyle([clamped](EnteteRecuLineStyle s) {
        s.fontSize = clamped;
        return s;
    });
}

void EnteteRecuController::toggleBold()
{
    changeSelectedStyle([](EnteteRecuLineStyle s) {
        s.bold = !s.bold;
        return s;
    });
}

void EnteteRecuController::toggleItalic()
{
    changeSelectedStyle([](EnteteRecuLineStyle s) {
        s.italic = !s.italic;
        return s;
    });
}

void EnteteRecuController::toggleUnderline()
{
    changeSelectedStyle([](EnteteRecuLineStyle s) {
        s.underline = !s.underline;
        return s;
    });
}

void EnteteRecuController::toggleUppercase()
{
    changeSelectedStyle([](EnteteRecuLineStyle s) {
        s.uppercase = !s.uppercase;
        return s;
    });
}

void EnteteRecuController::setAlign(const QString &align)
{
    changeSelectedStyle([&align](EnteteRecuLineStyle s) {
        s.align = align;
        return s;
    });
}

// ---- spans ----

void EnteteRecuController::setSpansForSelected(const QList<EnteteRecuSpan> &spans)
{
    // Stricter than the test in changeSelectedStyle(): the footer is text too, but it has no
    // spans.
    if (!isZoneSelected())
        return;
    if (changeZone(enteteKeyId(m_selectedKey), [&spans](EnteteRecuFreeLine zone) {
            zone.spans = spans;
            return zone;
        }))
        touchPreview();
}

void EnteteRecuController::clearSpansForSelected()
{
    // An empty list removes the separate formatting of parts of the line; the style of the zone
    // itself stays.
    setSpansForSelected({});
}

void EnteteRecuController::applyMottoSpansToSelected()
{
    setSpansForSelected(EnteteRecuSpan::mottoSpans());
}

// ---- zones ----

void EnteteRecuController::addTextZone(const QString &column)
{
    // Normalised first, because the id prefix, the column of the zone and its selection key all
    // follow from it.
    const QString col = EnteteRecuFreeLine::normalizeColumn(column);
    // Milliseconds times 1000 leave three digits for the number of holders: at 1700000000000 with
    // 3 holders a centre zone gets "zone_1700000000000003".
    QString id = (col == QLatin1String("left") ? QStringLiteral("meta_") : QStringLiteral("zone_"))
        + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000 + (m_lineControllers.size() % 1000));
    // Two zones added within one microsecond stay apart.
    for (const EnteteRecuFreeLine &other : m_style.allZones())
        if (other.id == id)
            id += QStringLiteral("_1");
    const EnteteRecuFreeLine zone =
        EnteteRecuFreeLine::newZone(id, col, AppTranslations::tr(QStringLiteral("entete_recu_new_zone_text")));
    QList<EnteteRecuFreeLine> zones = m_style.allZones();
    zones.append(zone);
    m_style = m_style.withAllZones(zones);
    // The new zone becomes the selection, so the formatting setters act on it at once.
    m_selectedKey = zoneKey(zone);
    syncLegacyFromStyle();
    touchPreview();
}

void EnteteRecuController::editLineText(const QString &id, const QString &text)
{
    // Only the style takes the text here; the zone's holder is not written to. An unknown id
    // changes nothing and sends no signal.
    if (!changeZone(id, [&text](EnteteRecuFreeLine zone) {
            zone.text = text;
            return zone;
        }))
        return;
    syncLegacyFromStyle();
    touchPreview();
}

void EnteteRecuController::removeZone(const QString &id)
{
    QList<EnteteRecuFreeLine> zones = m_style.allZones();
    zones.removeIf([&id](const EnteteRecuFreeLine &zone) { return zone.id == id; });
    m_style = m_style.withAllZones(zones);
    syncLegacyFromStyle();
    if (m_selectedKey.endsWith(id)) {
        const QList<EnteteRecuFreeLine> left = m_style.allZones();
        m_selectedKey = left.isEmpty() ? QStringLiteral("border") : zoneKey(left.first());
    }
    // take() removes the entry before the delete, and both come before touchPreview(), so a
    // listener that asks for this id gets null and not a freed holder.
    if (TextController *holder = m_lineControllers.take(id))
        delete holder;
    touchPreview();
}

void EnteteRecuController::setZoneColumn(const QString &id, const QString &column)
{
    const QString col = EnteteRecuFreeLine::normalizeColumn(column);
    std::optional<EnteteRecuFreeLine> moved;
    if (!changeZone(id, [&col, &moved](EnteteRecuFreeLine zone) {
            zone.column = col;
            // A side column brings its own alignment; in the other columns the zone keeps the one
            // it had.
            if (col == QLatin1String("left"))
                zone.style.align = QStringLiteral("left");
            else if (col == QLatin1String("right"))
                zone.style.align = QStringLiteral("right");
            moved = zone;
            return zone;
        }))
        return;
    // The prefix may have changed from "line:" to "meta:" or back, so the old key would be stale.
    // Reading moved is valid because changeZone() returned true and so ran the change. The moved
    // zone also becomes the selection.
    m_selectedKey = zoneKey(*moved);
    syncLegacyFromStyle();
    touchPreview();
}

void EnteteRecuController::moveZone(const QString &id, int delta)
{
    QList<EnteteRecuFreeLine> zones = m_style.allZones();
    qsizetype index = -1;
    for (qsizetype i = 0; i < zones.size(); ++i)
        if (zones.at(i).id == id)
            index = i;
    if (index < 0)
        return;
    // A move past an end stops there: in a list of 4, index 1 with delta -5 goes to 0, while index
    // 3 with delta 2 stays at 3 and counts as no move.
    const qsizetype target = std::clamp<qsizetype>(index + delta, 0, zones.size() - 1);
    if (target == index)
        return;
    // The target is the position in the finished list, so it needs no correction after the
    // removal: moving A by 1 in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    const EnteteRecuFreeLine zone = zones.takeAt(index);
    zones.insert(target, zone);
    m_style = m_style.withAllZones(zones);
    syncLegacyFromStyle();
    touchPreview();
}

// ---- images ----

QCoro::Task<std::optional<PickedFile>> EnteteRecuController::pickFile()
{
    if (m_options.pickImage)
        co_return co_await m_options.pickImage();
    const QStringList filters{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif)")};
    const std::optional<QString> path =
        co_await ui().pickFile(AppTranslations::tr(QStringLiteral("entete_recu_pick_image")), filters);
    if (!path)
        co_return std::nullopt;
    co_return PickedFile::fromPath(*path);
}

// Picks an image for "banner", "left" or "right" and shows it straight away; the upload waits for
// save(). State changes only after the last wait, so a cancelled pick leaves everything as it was.
QCoro::Task<void> EnteteRecuController::pickImage(QString target)
{
    const Guard alive = guard();
    std::optional<PickedFile> picked;
    try {
        picked = co_await pickFile();
    } catch (const std::exception &) {
        // A picker that fails is treated like a cancelled one.
        picked.reset();
    }
    if (!alive || !picked)
        co_return;
    // A picker may hand over just a path. The bytes are needed both for the scaling and for the
    // preview, so they are read now.
    if (picked->bytes.isEmpty() && !picked->path.isEmpty())
        picked = PickedFile::fromPath(picked->path);
    // Decoding and scaling a large picture takes time, so it runs on a worker thread with its own
    // copy of the pick and the interface stays responsive.
    QFuture<PickedFile> fitting = QtConcurrent::run(enteteFittedPick, *picked);
    picked = co_await fitting;
    if (!alive)
        co_return;
    const QByteArray bytes = picked->bytes;
    if (target == QLatin1String("banner")) {
        m_bannerFile = picked;
        // A new file cancels an earlier removal. Here and in clearImage() a file and its clear
        // flag exclude each other, so save() does not ask for both.
        m_clearBanner = false;
        m_bannerBytes = bytes;
        m_selectedKey = QStringLiteral("banner");
        // The banner is what image mode shows, so picking one also switches the mode.
        m_style.mode = QStringLiteral("image");
    } else if (target == QLatin1String("left")) {
        m_imgGaucheFile = picked;
        m_clearImgGauche = false;
        m_imgGaucheBytes = bytes;
        m_style.leftImage.source = QStringLiteral("custom");
        m_selectedKey = QStringLiteral("left_image");
    } else if (target == QLatin1String("right")) {
        m_imgDroiteFile = picked;
        m_clearImgDroite = false;
        m_imgDroiteBytes = bytes;
        m_style.rightImage.source = QStringLiteral("custom");
        m_selectedKey = QStringLiteral("right_image");
    } else {
        // An unknown target drops the pick without a signal.
        co_return;
    }
    touchPreview();
}

// The reverse of a pick: it forgets the file, notes the removal for save() and empties the
// preview. A side slot also gets the source "none"; for the banner the mode stays as it is.
void EnteteRecuController::clearImage(const QString &target)
{
    if (target == QLatin1String("banner")) {
        m_bannerFile.reset();
        m_clearBanner = true;
        m_bannerBytes.reset();
    } else if (target == QLatin1String("left")) {
        m_imgGaucheFile.reset();
        m_clearImgGauche = true;
        m_imgGaucheBytes.reset();
        m_style.leftImage.source = QStringLiteral("none");
    } else if (target == QLatin1String("right")) {
        m_imgDroiteFile.reset();
        m_clearImgDroite = true;
        m_imgDroiteBytes.reset();
        m_style.rightImage.source = QStringLiteral("none");
    }
    touchPreview();
}

void EnteteRecuController::setImageSlotSize(double size)
{
    if (!isImageSlotSelected())
        return;
    // A reference is needed here, as selectedImageSlot() returns a copy and a write to it would be
    // lost.
    EnteteRecuImageSlot &slot = isRightImageSelected() ? m_style.rightImage : m_style.leftImage;
    // Limits the size to 24 to 140, so 200 is stored as 140.
    slot.size = std::clamp(size, 24.0, 140.0);
    touchPreview();
}

void EnteteRecuController::setImageSlotSource(const QString &source)
{
    if (!isImageSlotSelected())
        return;
    EnteteRecuImageSlot &slot = isRightImageSelected() ? m_style.rightImage : m_style.leftImage;
    // Only the source changes; a picked file and its clear flag are kept.
    slot.source = source;
    touchPreview();
}

// ---- frame, footer, mode, applicability ----

void EnteteRecuController::setBorderEnabled(bool enabled)
{
    m_style.borderEnabled = enabled;
    touchPreview();
}

void EnteteRecuController::setBorderColor(const QString &hex)
{
    m_style.borderColor = normalizeEnteteHex(hex, EnteteRecuStyle::defaultBorderColor());
    touchPreview();
}

void EnteteRecuController::setBorderWidth(double width)
{
    // Keeps the width between 0.5 and 6, so 0 becomes 0.5. Hiding the frame is the job of
    // setBorderEnabled().
    m_style.borderWidth = std::clamp(width, 0.5, 6.0);
    touchPreview();
}

void EnteteRecuController::setFooterText(const QString &text)
{
    // The footer lives in the field and in the style. Both are set together, because save() reads
    // the field while the views can read the style.
    footerController.setText(text);
    m_style.footerText = text;
    touchPreview();
}

void EnteteRecuController::clearFooter()
{
    footerController.clear();
    m_style.footerText.clear();
    // The selection leaves the footer once its text is gone; another selection is kept.
    if (isFooterSelected())
        m_selectedKey = QStringLiteral("border");
    touchPreview();
}

void EnteteRecuController::setMode(const QString &mode)
{
    // Anything other than "image" means "builder". The selection moves too, since the previous one
    // may belong to the mode being left.
    const bool image = mode == QLatin1String("image");
    m_style.mode = image ? QStringLiteral("image") : QStringLiteral("builder");
    m_selectedKey = image ? QStringLiteral("banner") : QStringLiteral("border");
    touchPreview();
}

void EnteteRecuController::setDocumentType(const QString &type)
{
    m_style.documentType = EnteteRecuStyle::normalizeDocumentType(type);
    touchPreview();
}

void EnteteRecuController::setIsApplicable(bool applicable)
{
    m_style.isApplicable = applicable;
    touchPreview();
}

void EnteteRecuController::applyGuineePreset()
{
    // Replaces the whole style, including the zones added by hand, with a preset filled from the
    // school details that applyLoaded() stored. Before a load those details are empty.
    m_style = EnteteRecuStyle::guineeSchoolPreset(m_ecoleDce, m_ecoleNom, m_ecoleEmail, m_ecoleIre, m_ecoleTelephone);
    footerController.setText(m_style.footerText);
    // This and the next call read m_style, so they follow its replacement; the holders of the
    // former zones are deleted in the second.
    seedLegacyTextsFromLines();
    refreshLineControllers();
    const QList<EnteteRecuFreeLine> zones = m_style.allZones();
    if (!zones.isEmpty()) {
        const QList<EnteteRecuFreeLine> centred = m_style.zonesIn(QStringLiteral("center"));
        // A centred zone is preferred for the selection; the first of all zones serves when there
        // is none.
        m_selectedKey = zoneKey(centred.isEmpty() ? zones.first() : centred.first());
    }
    touchPreview();
}

// ---- save ----

QCoro::Task<void> EnteteRecuController::save()
{
    const Guard alive = guard();
    if (!canEdit()) {
        ui().notify(AppTranslations::tr(QStringLiteral("entete_recu_no_permission_edit")),
                    AppTranslations::tr(QStringLiteral("common_error")), WriteOutcome::Tone::Error);
        co_return;
    }
    // A second call during a running save ends here, so the same change is not sent twice.
    if (m_saving)
        co_return;
    setSaving(true);
    // Refreshes the older texts from the zones just before they are read for the update.
    syncLegacyFromStyle();
    const QString footer = footerController.text().trimmed();
    // Works on a copy, so a refused save leaves m_style as the user had it.
    EnteteRecuStyle sent = m_style;
    sent.footerText = footer;
    sent.version = 2;

    ParametreAppApiService::EnteteRecuUpdate update;
    update.titre = titreController.text().trimmed();
    update.sousTitre = sousTitreController.text().trimmed();
    update.ligne3 = ligne3Controller.text().trimmed();
    update.style = sent.toMap();
    update.bannerFile = m_bannerFile;
    update.imgGaucheFile = m_imgGaucheFile;
    update.imgDroiteFile = m_imgDroiteFile;
    update.clearBanner = m_clearBanner;
    update.clearImgGauche = m_clearImgGauche;
    update.clearImgDroite = m_clearImgDroite;
    try {
        ParametreAppApiService *svc = parametreService();
        const ParametreAppApiService::ConfigResult result = co_await svc->updateEnteteRecu(std::move(update));
        if (!alive)
            co_return;
        if (result.success) {
            // Picks and removals are dropped only once the server has accepted them. After a
            // failure they remain, and the next save() sends them again.
            m_bannerFile.reset();
            m_imgGaucheFile.reset();
            m_imgDroiteFile.reset();
            m_clearBanner = m_clearImgGauche = m_clearImgDroite = false;
            if (result.data) {
                EnteteRecuStyle stored = result.data->enteteRecuStyle
                    ? EnteteRecuStyle::fromVariant(QVariant(*result.data->enteteRecuStyle))
                    : EnteteRecuStyle();
                // A footer that was just sent takes precedence over the one in the answer.
                if (!footer.isEmpty())
                    stored.footerText = footer;
                // The stored style replaces the edited one, and the line holders then take their
                // texts from it.
                m_style = stored;
                refreshLineControllers();
                co_await reloadSavedImages(*result.data);
                if (!alive)
                    co_return;
            } else {
                // Without data in the answer, what was sent is taken as the saved state.
                m_style = sent;
            }
            touchPreview();
            ui().notify(result.message.isEmpty() ? AppTranslations::tr(QStringLiteral("entete_recu_save_success"))
                                                 : result.message,
                        AppTranslations::tr(QStringLiteral("common_success")), WriteOutcome::Tone::Success);
        } else {
            ui().notify(result.message.isEmpty() ? AppTranslations::tr(QStringLiteral("entete_recu_save_error"))
                                                 : result.message,
                        AppTranslations::tr(QStringLiteral("common_error")), WriteOutcome::Tone::Error);
        }
    } catch (const std::exception &e) {
        // The handler can run after the wait too, so the guard is tested before ui() is used.
        if (!alive)
            co_return;
        ui().notify(QString::fromUtf8(e.what()), AppTranslations::tr(QStringLiteral("common_error")),
                    WriteOutcome::Tone::Error);
    }
    // Reached after success, refusal and exception alike, so a new save is possible. The early
    // returns before it are for a controller that no longer exists.
    setSaving(false);
}

// Fetches the banner and the two side images again after a save. The logo is left out because this
// update does not send it.
QCoro::Task<void> EnteteRecuController::reloadSavedImages(ParametreApp config)
{
    const Guard alive = guard();
    auto banner = loadPreviewBytes(config.enteteRecuBannerUrl, config.enteteRecuBanner);
    auto left = loadPreviewBytes(config.enteteRecuImgGaucheUrl, config.enteteRecuImgGauche);
    auto right = loadPreviewBytes(config.enteteRecuImgDroiteUrl, config.enteteRecuImgDroite);
    std::optional<QByteArray> bannerBytes = co_await banner;
    std::optional<QByteArray> leftBytes = co_await left;
    std::optional<QByteArray> rightBytes = co_await right;
    // One test after the last wait is enough, as no member is touched between the three.
    if (!alive)
        co_return;
    // A failed download keeps what is shown.
    if (bannerBytes)
        m_bannerBytes = std::move(bannerBytes);
    if (leftBytes)
        m_imgGaucheBytes = std::move(leftBytes);
    if (rightBytes)
        m_imgDroiteBytes = std::move(rightBytes);
}

} // namespace app
