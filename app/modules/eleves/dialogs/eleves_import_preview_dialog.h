#pragma once

#include "app/modules/eleves/dialogs/eleves_import_preview.h"

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace app {

// The students import preview: counts as chips, the back end's warnings
// and errors, the first rows, and the confirmation. Confirming runs the
// import; a success closes the dialog with true, a failure leaves it open
// to try again or cancel.
class ElevesImportPreviewDialog : public QWidget
{
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<bool>()>;

    ElevesImportPreviewDialog(const QVariantMap &answer, Confirm confirm, QWidget *parent = nullptr);

    const ElevesImportPreview &preview() const { return m_preview; }
    bool isImporting() const { return m_importing; }
    // The confirm button's action (ignored while importing).
    void confirm();

    // Opens the dialog over the window; `arguments`: {`preview`: the
    // answer, `controller`: the list's controller}. True after an import.
    static QCoro::Task<QVariant> open(QVariant arguments);
    // Makes it available to the UI port under the controller's name.
    static void registerDialog();

Q_SIGNALS:
    void closeRequested(bool imported);

private:
    QCoro::Task<void> runConfirm();
    void setImporting(bool importing);

    ElevesImportPreview m_preview;
    Confirm m_confirm;
    bool m_importing = false;
    QPushButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirmButton = nullptr;
};

} // namespace app
