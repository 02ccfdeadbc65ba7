#pragma once

#include "app/data/models/entete_recu_style.h"
#include "app/services/config_app/picked_file.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"
#include "app/widgets/text_controller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class JwtApiService;
class ParametreAppApiService;
struct ParametreApp;

// The receipt-header designer of "/entete-recu": the style being edited, the
// selected element the toolbars act on, the preview images, the picked
// files and removals to send, and the three older header texts kept equal to
// the first centred zones. Every edit replaces the style and tells the three
// view groups (preview, toolbar, lines); nothing is written until `save`,
// one at a time. Viewing needs "afficher_entete_recu" or the configuration's
// view or edit key; saving needs "modifier_entete_recu" or
// "modifier_configuration".
class EnteteRecuController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kTag = QStringLiteral("entete_recu");

    struct Options
    {
        // Empty: the registered service (made and registered when missing).
        std::function<ParametreAppApiService *()> service;
        // Empty: the registered session (may be absent).
        std::function<JwtApiService *()> session;
        // A picked image, none when cancelled; empty: a file chosen through
        // the UI port.
        std::function<QCoro::Task<std::optional<PickedFile>>()> pickImage;
    };

    explicit EnteteRecuController(Options options = {}, QObject *parent = nullptr);
    ~EnteteRecuController() override;

    // The rights, then the first load.
    void onInit();
    QCoro::Task<void> resolvePermissionsAndLoad();
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // Releases the text holders.
    void onClose();
    // Tells the three view groups.
    void touchPreview();

    // ---- state ----
    const EnteteRecuStyle &style() const { return m_style; }
    QString selectedKey() const { return m_selectedKey; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString errorMessage() const { return m_errorMessage; }
    QString ecoleNom() const { return m_ecoleNom; }
    QString ecoleDevise() const { return m_ecoleDevise; }
    QString ecoleIre() const { return m_ecoleIre; }
    QString ecoleDce() const { return m_ecoleDce; }
    QString ecoleTelephone() const { return m_ecoleTelephone; }
    QString ecoleEmail() const { return m_ecoleEmail; }

    TextController titreController;
    TextController sousTitreController;
    TextController ligne3Controller;
    TextController footerController;
    // The text holder of a zone's field, made with `text` when missing.
    TextController *lineControllerFor(const QString &id, const QString &text);
    // Only for tests and views: the holder of that id, if any.
    TextController *existingLineController(const QString &id) const;

    const std::optional<QByteArray> &logoBytes() const { return m_logoBytes; }
    const std::optional<QByteArray> &bannerBytes() const { return m_bannerBytes; }
    const std::optional<QByteArray> &imgGaucheBytes() const { return m_imgGaucheBytes; }
    const std::optional<QByteArray> &imgDroiteBytes() const { return m_imgDroiteBytes; }
    const std::optional<PickedFile> &bannerFile() const { return m_bannerFile; }
    const std::optional<PickedFile> &imgGaucheFile() const { return m_imgGaucheFile; }
    const std::optional<PickedFile> &imgDroiteFile() const { return m_imgDroiteFile; }
    bool clearBanner() const { return m_clearBanner; }
    bool clearImgGauche() const { return m_clearImgGauche; }
    bool clearImgDroite() const { return m_clearImgDroite; }

    // ---- selection ----
    void select(const QString &key);
    bool isBorderSelected() const { return m_selectedKey == QLatin1String("border"); }
    bool isBannerSelected() const { return m_selectedKey == QLatin1String("banner"); }
    bool isFooterSelected() const { return m_selectedKey == QLatin1String("footer"); }
    bool isLeftImageSelected() const { return m_selectedKey == QLatin1String("left_image"); }
    bool isRightImageSelected() const { return m_selectedKey == QLatin1String("right_image"); }
    bool isImageSlotSelected() const { return isLeftImageSelected() || isRightImageSelected(); }
    bool isLineSelected() const { return m_selectedKey.startsWith(QLatin1String("line:")); }
    bool isMetaSelected() const { return m_selectedKey.startsWith(QLatin1String("meta:")); }
    bool isZoneSelected() const { return isLineSelected() || isMetaSelected(); }
    bool isTextSelected() const { return isZoneSelected() || isFooterSelected(); }
    std::optional<EnteteRecuFreeLine> selectedFreeLine() const;
    EnteteRecuLineStyle selectedLineStyle() const;
    EnteteRecuImageSlot selectedImageSlot() const;

    // ---- formatting of the selected zone or footer ----
    void setColor(const QString &hex);
    void setFontSize(double size);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleUppercase();
    void setAlign(const QString &align);

    // ---- spans of the selected zone ----
    void setSpansForSelected(const QList<EnteteRecuSpan> &spans);
    void clearSpansForSelected();
    void applyMottoSpansToSelected();

    // ---- zones ----
    void addTextZone(const QString &column);
    void editLineText(const QString &id, const QString &text);
    void removeZone(const QString &id);
    void setZoneColumn(const QString &id, const QString &column);
    void moveZone(const QString &id, int delta);

    // ---- images ----
    // "banner", "left" or "right".
    QCoro::Task<void> pickImage(QString target);
    void clearImage(const QString &target);
    void setImageSlotSize(double size);
    void setImageSlotSource(const QString &source);

    // ---- frame, footer, mode, applicability ----
    void setBorderEnabled(bool enabled);
    void setBorderColor(const QString &hex);
    void setBorderWidth(double width);
    void setFooterText(const QString &text);
    void clearFooter();
    void setMode(const QString &mode);
    void setDocumentType(const QString &type);
    void setIsApplicable(bool applicable);
    void applyGuineePreset();

    // The selection key of a zone: "meta:" + id in column "left", else
    // "line:" + id.
    static QString zoneKey(const EnteteRecuFreeLine &zone);

Q_SIGNALS:
    void previewChanged();
    void toolbarChanged();
    void linesChanged();
    void loadingChanged(bool loading);
    void savingChanged(bool saving);
    // The error message or the establishment's texts.
    void stateChanged();

private:
    ParametreAppApiService *parametreService() const;
    JwtApiService *session() const;
    void setLoading(bool loading);
    void setSaving(bool saving);
    void setError(const QString &message);
    // Changes the selected text's style (the footer's or the zone's).
    void changeSelectedStyle(const std::function<EnteteRecuLineStyle(EnteteRecuLineStyle)> &change);
    // Changes one zone; false when no zone has that id.
    bool changeZone(const QString &id, const std::function<EnteteRecuFreeLine(EnteteRecuFreeLine)> &change);
    void syncLegacyFromStyle();
    void seedLegacyTextsFromLines();
    // Drops the holders of zones that are gone and gives the others their
    // zone's text, so no stale text is shown or written back.
    void refreshLineControllers();
    QCoro::Task<std::optional<QByteArray>> loadPreviewBytes(std::optional<QString> url,
                                                            std::optional<QString> stored);
    QCoro::Task<void> applyLoaded(ParametreApp config);
    QCoro::Task<void> reloadSavedImages(ParametreApp config);
    QCoro::Task<std::optional<PickedFile>> pickFile();

    Options m_options;
    EnteteRecuStyle m_style;
    QString m_selectedKey = QStringLiteral("border");
    bool m_loading = false;
    bool m_saving = false;
    QString m_errorMessage;
    QString m_ecoleNom, m_ecoleDevise, m_ecoleIre, m_ecoleDce, m_ecoleTelephone, m_ecoleEmail;
    QHash<QString, TextController *> m_lineControllers;
    std::optional<QByteArray> m_logoBytes, m_bannerBytes, m_imgGaucheBytes, m_imgDroiteBytes;
    std::optional<PickedFile> m_bannerFile, m_imgGaucheFile, m_imgDroiteFile;
    bool m_clearBanner = false;
    bool m_clearImgGauche = false;
    bool m_clearImgDroite = false;
    RequestGeneration m_loads;
};

} // namespace app
