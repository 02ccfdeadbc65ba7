#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class SignatureCachetController;
class SignatureCachetImage;

// The signatory dialog's content, drawn from the controller's form: name
// (two characters at least, checked on save) and post, the kind chips, the
// signature slot (gallery, draw) and the stamp slot (gallery), cancel and
// save. A stored image shows without a clear cross: removing it here would
// remove nothing on the back end; a file just chosen has one.
class SignatureCachetFormPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SignatureCachetFormPanel(SignatureCachetController &controller, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *posteEdit() const { return m_poste; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *signatureClear() const { return m_signatureClear; }
    QToolButton *cachetClear() const { return m_cachetClear; }
    SignatureCachetImage *signaturePreview() const { return m_signaturePreview; }
    SignatureCachetImage *cachetPreview() const { return m_cachetPreview; }
    // Checks the name, then saves; the dialog closes once saved.
    void submit();
    void cancel();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSlot(bool signature);
    void refreshFromController();
    void refreshSaving();
    void applyWidth();
    void applyStyle();

    SignatureCachetController &m_controller;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_poste = nullptr;
    QLabel *m_nameError = nullptr;
    QBoxLayout *m_fields = nullptr;
    QBoxLayout *m_slots = nullptr;
    QList<QPushButton *> m_typeChips;
    SignatureCachetImage *m_signaturePreview = nullptr;
    SignatureCachetImage *m_cachetPreview = nullptr;
    QToolButton *m_signatureClear = nullptr;
    QToolButton *m_cachetClear = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
