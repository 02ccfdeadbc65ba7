#pragma once

#include "app/widgets/app_form.h"

#include <QCoroTask>
#include <QColor>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace app {

class AnneeApiController;
class AnneeForm;

// The year dialog's content: the name, the payment modality, the months
// offered by the back end or the instalments (2 to 12) with each one's
// share, their total (green at 100 %, red otherwise) and "Équilibrer". It
// holds no data: every field reads and writes the controller's form, and
// saving is the controller's. The dialog closes after every save attempt.
class AnneeFormPanel : public AppForm {
    Q_OBJECT
public:
    explicit AnneeFormPanel(AnneeApiController &controller, QWidget *parent = nullptr);
    ~AnneeFormPanel() override;

    // Opens the dialog (nothing when one is open already).
    static QCoro::Task<void> open(AnneeApiController &controller, QWidget *window = nullptr);

    // Checks the form, saves, then closes the dialog it stands in.
    QCoro::Task<void> save();

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameEditor() const { return m_name; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *byMonthOption() const { return m_byMonth; }
    QPushButton *byTrancheOption() const { return m_byTranche; }
    QWidget *monthsSection() const { return m_monthsSection; }
    QWidget *tranchesBlock() const { return m_tranchesBlock; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    QLabel *countLabel() const { return m_count; }
    QLabel *totalBadge() const { return m_total; }
    // The badge's colour: the success colour at 100 %, the error colour otherwise.
    QColor totalColor() const;
    QWidget *warning() const { return m_warning; }
    QPushButton *balanceButton() const { return m_balance; }
    QList<QLineEdit *> shareFields() const { return m_fields; }
    QList<QSlider *> shareSliders() const { return m_sliders; }
    QList<QPushButton *> monthChips() const { return m_chips; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *progress() const { return m_progress; }

private:
    QWidget *header();
    QWidget *section(const QString &title, const QString &icon, const QColor &colour, QWidget *content);
    QWidget *nameSection();
    QWidget *modalitySection();
    QWidget *tranchesContent();
    QWidget *footer();
    void rebuildShares();
    void rebuildMonths();
    void showChoices();
    void showSubmitting(bool submitting);
    void styleOption(QPushButton *option, const QColor &colour, bool selected);

    AnneeApiController &m_controller;
    AnneeForm &m_form;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_byMonth = nullptr;
    QPushButton *m_byTranche = nullptr;
    QWidget *m_monthsSection = nullptr;
    QWidget *m_monthsHolder = nullptr;
    QWidget *m_tranchesBlock = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_warning = nullptr;
    QPushButton *m_balance = nullptr;
    QWidget *m_sharesHolder = nullptr;
    QVBoxLayout *m_sharesLayout = nullptr;
    QList<QLineEdit *> m_fields;
    QList<QSlider *> m_sliders;
    QList<QPushButton *> m_chips;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_progress = nullptr;
    // The share whose field is being typed in: its text is left alone.
    int m_typing = -1;
};

} // namespace app
