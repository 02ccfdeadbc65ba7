#pragma once

#include "app/data/models/extended_user.h"
#include "app/data/models/school.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The establishment form: the establishment's fields, the first
// administrator's (a creation only), the two month counts the dialog shows,
// the chosen logo and the record being edited. Checks answer translation
// keys; the administrator's are only run for a creation.
class SchoolForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kAdresse = QStringLiteral("adresse");
    static inline const QString kTelephone = QStringLiteral("telephone");
    static inline const QString kTelephone2 = QStringLiteral("telephone2");
    static inline const QString kEmail = QStringLiteral("email");
    static inline const QString kWebsite = QStringLiteral("website");
    static inline const QString kDescription = QStringLiteral("description");
    static inline const QString kDevise = QStringLiteral("devise");
    static inline const QString kCode = QStringLiteral("code");
    static inline const QString kIre = QStringLiteral("ire");
    static inline const QString kDce = QStringLiteral("dce");
    static inline const QString kLatitude = QStringLiteral("latitude");
    static inline const QString kLongitude = QStringLiteral("longitude");
    static inline const QString kMoisScolarite = QStringLiteral("mois_scolarite");
    static inline const QString kAvanceScolarite = QStringLiteral("avance_scolarite");
    static inline const QString kAdminNom = QStringLiteral("admin_nom");
    static inline const QString kAdminPrenom = QStringLiteral("admin_prenom");
    static inline const QString kAdminEmail = QStringLiteral("admin_email");
    static inline const QString kAdminTelephone = QStringLiteral("admin_telephone");
    static inline const QString kAdminProfession = QStringLiteral("admin_profession");
    static inline const QString kAdminAdresse = QStringLiteral("admin_adresse");

    explicit SchoolForm(QObject *parent = nullptr);

    // The edited record; none for a creation.
    const std::optional<School> &editing() const { return m_editing; }
    bool isEditing() const { return m_editing && m_editing->id; }

    // Empty, with a fresh "SCH-…" code.
    void startNew();
    // The record's values; the administrator's fields keep theirs.
    void startEditing(const School &school);
    // Everything empty, the administrator a man again.
    void clear();

    Genre adminGenre() const { return m_genre; }
    void setAdminGenre(Genre genre);

    // A logo picked on this device (a file inside the data folder).
    const std::optional<QString> &logoFile() const { return m_logoFile; }
    // The logo shown for the edited record: a file inside the data folder or
    // an address; empty when none.
    const QString &logoShown() const { return m_logoShown; }
    bool hasLogo() const { return m_logoFile || !m_logoShown.isEmpty(); }
    void setLogoFile(const QString &path);
    void setLogoShown(const QString &shown);
    void clearLogo();

    // Runs the establishment's checks, and the administrator's for a
    // creation.
    bool validateForSave();

    // The phone check of the dialog's phone fields: digits within the
    // country's bounds (Guinea by default).
    static FieldValidator phoneDigits(const QString &iso = QStringLiteral("GN"));
    // The form's e-mail rule.
    static bool isEmailAddress(const QString &value);

Q_SIGNALS:
    void logoChanged();
    void modeChanged();
    void genreChanged();

private:
    std::optional<School> m_editing;
    Genre m_genre = Genre::homme;
    std::optional<QString> m_logoFile;
    QString m_logoShown;
};

} // namespace app
