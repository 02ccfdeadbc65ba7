#pragma once

#include "app/data/models/eleve.h"
#include "app/modules/eleves/controllers/eleve_dossier_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class DatePickerField;
class EleveApiService;

// The student file dialog: photo, identity, father and mother, contacts.
// In completion mode it counts the missing items (the back end's list,
// else the local rule) and marks them. Saving needs "modifier_eleve", a
// student the back end knows (a positive id) and the back end itself: the
// file goes as one multipart request, nothing is kept here. A success
// hands the updated student to `onUpdated`, then closes with it; a
// refusal (a 422 among them) shows the back end's words and leaves
// everything entered.
class EleveEditDossierModal : public QWidget
{
    Q_OBJECT
public:
    using OnUpdated = std::function<void(const Eleve &)>;

    // `service`: the registered students service when none is given.
    EleveEditDossierModal(const Eleve &eleve, bool completionMode, OnUpdated onUpdated = {},
                          EleveApiService *service = nullptr, QWidget *parent = nullptr);

    bool completionMode() const { return m_completionMode; }
    const QStringList &missing() const { return m_missing; }
    // Marked: in completion mode, and among the missing items.
    bool isMissing(const QString &key) const;
    QString title() const;
    bool bannerShown() const;
    bool isSaving() const { return m_saving; }
    // The text fields by their form name ("nom", "prenom", "pere", "mere",
    // "lieu_naissance", "telephone", "telephone2", "adresse", "email").
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QComboBox *genderBox() const { return m_gender; }
    DatePickerField *birthDateField() const { return m_birthDate; }
    // The message under a checked field ("nom", "prenom", "genre",
    // "telephone2"), empty when it passes.
    QString fieldError(const QString &name) const;
    QString pickedPhoto() const { return m_photoPath; }
    // Runs the checks and shows their messages.
    bool validate();
    // What the fields hold, trimmed.
    EleveDossierRules::Edit edit() const;

    // The save button's action (ignored while saving).
    void save();
    // A picture from a file, prepared as a portrait; the choice before
    // stays when the pick is cancelled or fails.
    QCoro::Task<void> pickPhoto();

    // Opens the dialog over the window; `arguments`: {`eleve`,
    // `completionMode`}. The updated student's map, or none.
    static QCoro::Task<QVariant> open(QVariant arguments);
    static void registerDialog();

Q_SIGNALS:
    void closeRequested(const QVariant &result);
    void saveFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBanner();
    QWidget *buildSection(const char *titleKey, const QString &icon, QWidget *body);
    QWidget *buildPhotoBlock();
    QWidget *labelled(const char *labelKey, QWidget *input, const QString &missingKey, const QString &errorName = {});
    QLineEdit *textField(const QString &name, const QString &value);
    QBoxLayout *pairRow(QWidget *first, QWidget *second);
    void refreshPhoto();
    void applyPairs();
    void setSaving(bool saving);
    QCoro::Task<void> runSave(qint64 id, EleveDossierRules::Edit edit);

    Eleve m_eleve;
    bool m_completionMode = false;
    OnUpdated m_onUpdated;
    QPointer<EleveApiService> m_service;
    QStringList m_missing;
    bool m_saving = false;
    QString m_photoPath;

    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QLabel *> m_errors;
    QComboBox *m_gender = nullptr;
    DatePickerField *m_birthDate = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_thumbnail = nullptr;
    QWidget *m_storedPhoto = nullptr;
    QLabel *m_photoCaption = nullptr;
    QList<QBoxLayout *> m_pairs;
    QPushButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace app
