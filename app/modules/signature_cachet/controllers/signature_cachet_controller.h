#pragma once

#include "app/data/models/signature_cachet.h"
#include "app/services/config_app/picked_file.h"
#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace app {

class SignatureCachetApiService;

// The "/signatures-cachets" screen's state and actions: the page of
// signatories loaded from the back end (online only; the newest load wins),
// the search (500 ms after the last keystroke) and the kind filter, the
// counts by kind, the rights, and the form of one record (name, post, kind,
// a new signature drawn or picked, a new stamp picked with its background
// removed). Viewing needs "afficher_signature_cachet" or
// "afficher_configuration"; writing needs the record's own key or
// "modifier_configuration" (the configuration's view key only shows).
class SignatureCachetController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("signature_cachet");
    static inline const QString kDrawDialog = QStringLiteral("signature_cachet/draw");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;
    // The kinds in the order the form and the filters offer them.
    static const QStringList &typeCodes();
    // The key of a kind's label ("sig_cachet_type_recu"); empty for another code.
    static QString typeLabelKey(const QString &code);

    // `opener` opens a certificate's address (none: the URL launcher).
    explicit SignatureCachetController(SignatureCachetApiService &service,
                                       std::function<QCoro::Task<bool>(QString)> opener = {},
                                       QObject *parent = nullptr);
    ~SignatureCachetController() override;

    // ---- list ----
    const QList<SignatureCachet> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    bool permissionsReady() const { return m_permissionsReady; }
    bool showFilters() const { return m_showFilters; }
    int currentPage() const { return m_currentPage; }
    int total() const { return m_total; }
    // The back end's total when known, else the rows loaded.
    int shownCount() const { return m_total >= 1 ? m_total : int(m_items.size()); }
    QString searchQuery() const { return m_searchQuery; }
    QString typeFilter() const { return m_typeFilter; }
    QString errorMessage() const { return m_errorMessage; }
    bool hasActiveFilters() const { return !m_searchQuery.isEmpty() || !m_typeFilter.isEmpty(); }
    // Records of the loaded page of one kind; with a certificate.
    int countOfType(const QString &code) const;
    int certificatCount() const;

    QCoro::Task<void> loadItems(bool forceRefresh = false);
    QCoro::Task<void> refreshOnScreenEnter();
    QCoro::Task<void> refreshData();
    QCoro::Task<void> refreshCurrentActionPermissions();
    void setSearchQuery(const QString &text);
    void setTypeFilter(const QString &code);
    void clearFilters();
    void toggleFilters();
    void clearErrorMessage();

    // ---- form ----
    QString nom() const { return m_nom; }
    QString poste() const { return m_poste; }
    QString selectedType() const { return m_selectedType; }
    const std::optional<PickedFile> &selectedSignature() const { return m_selectedSignature; }
    const std::optional<PickedFile> &selectedCachet() const { return m_selectedCachet; }
    std::optional<QString> existingSignatureUrl() const { return m_existingSignatureUrl; }
    std::optional<QString> existingCachetUrl() const { return m_existingCachetUrl; }
    bool isEditing() const { return m_editing; }
    bool isSaving() const { return m_saving; }
    const std::optional<SignatureCachet> &editingItem() const { return m_editingItem; }

    void setNom(const QString &text) { m_nom = text; }
    void setPoste(const QString &text) { m_poste = text; }
    void setSelectedType(const QString &code);
    void editItem(const SignatureCachet &record);
    void clearForm();
    // True when the record was saved (the dialog may close).
    QCoro::Task<bool> submitForm();
    QCoro::Task<bool> deleteItem(SignatureCachet record);
    QCoro::Task<void> genererCertificat(SignatureCachet record);
    // Only an https address is handed to the system, without the token.
    QCoro::Task<bool> openCertificatUrl(QString address);
    QCoro::Task<void> drawSignature();
    QCoro::Task<void> pickSignatureFromGallery();
    QCoro::Task<void> pickCachetFromGallery();
    // Takes the new file and the stored address out of the form only.
    void clearSelectedSignature();
    void clearSelectedCachet();

Q_SIGNALS:
    void listChanged();
    void loadingChanged();
    void filtersChanged();
    void permissionsReadyChanged();
    void formChanged();
    void savingChanged();

private:
    enum class ImageSlot { Signature, Cachet };
    QCoro::Task<void> pickImage(ImageSlot slot, bool removeBackground);
    void reloadFromFirstPage();
    void setLoading(bool loading);
    void notifySuccess(const QString &message);
    void notifyFailure(const QString &message);

    SignatureCachetApiService &m_service;
    std::function<QCoro::Task<bool>(QString)> m_opener;
    QTimer m_searchTimer;
    QList<SignatureCachet> m_items;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_loadInFlight = false;
    int m_generation = 0;
    bool m_permissionsReady = false;
    bool m_showFilters = false;
    int m_currentPage = 1;
    int m_total = 0;
    QString m_searchQuery;
    QString m_typeFilter;
    QString m_errorMessage;

    QString m_nom;
    QString m_poste;
    QString m_selectedType = QStringLiteral("recu");
    std::optional<PickedFile> m_selectedSignature;
    std::optional<PickedFile> m_selectedCachet;
    std::optional<QString> m_existingSignatureUrl;
    std::optional<QString> m_existingCachetUrl;
    bool m_editing = false;
    bool m_saving = false;
    std::optional<SignatureCachet> m_editingItem;
};

} // namespace app
