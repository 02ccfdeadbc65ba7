#pragma once

#include "app/data/models/eleve.h"

#include <QCoroTask>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

// The registration-number dialog: one field (capitals, required), cancel
// and save. Saving runs `save` with the trimmed number; a success closes
// the dialog with the result map, a refusal shows the back end's words in
// red for 4 s and leaves the dialog open with the text.
class EleveMatriculeDialog : public QWidget
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<QVariantMap>(QString matricule)>;

    EleveMatriculeDialog(const Eleve &eleve, Save save, QWidget *parent = nullptr);
    // The same for a student known by the name its help line shows and its
    // current number (the enrolment list's rows).
    EleveMatriculeDialog(const QString &helpName, const QString &matricule, Save save, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString fieldError() const;
    bool isSaving() const { return m_saving; }
    // The save button's action (ignored while saving).
    void save();

    // Opens the dialog over the window; `arguments`: {`eleve`, `id`,
    // `controller`: the list's controller}. The result map, or none.
    static QCoro::Task<QVariant> open(QVariant arguments);
    // Shows the dialog `make` builds over the window (440 px, closed only by
    // its buttons); the result map, or none. The enrolment list opens it too.
    static QCoro::Task<QVariant> showOverWindow(std::function<EleveMatriculeDialog *()> make);
    static void registerDialog();

Q_SIGNALS:
    // A result map after a save, none when cancelled.
    void closeRequested(const QVariant &result);
    void saveFinished();

private:
    QCoro::Task<void> runSave(QString matricule);
    void setSaving(bool saving);

    Save m_save;
    bool m_saving = false;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace app
