#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;

namespace app {

class WindowOverlay;

// The question asked before an enrolment (or a family's enrolments) is
// saved. Only the confirm button answers true; cancel, Escape or any other
// way out answers false. A tap outside does not close it.
class InscriptionSaveConfirmDialog : public QFrame {
    Q_OBJECT
public:
    struct Students {
        std::optional<int> studentCount;
        std::optional<QString> studentName;
        std::optional<QStringList> studentNames;
    };

    // Two students or more, by count or by names.
    static bool isFamilyMode(const Students &students);

    // Opens it on `host`'s window (the current one when null) and calls
    // `done` once with the answer; null, and `done(false)` at once, when
    // there is no window.
    static InscriptionSaveConfirmDialog *open(const QColor &accentColor, std::optional<double> total,
                                              const Students &students, std::function<void(bool)> done,
                                              QWidget *host = nullptr);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    WindowOverlay *overlay() const { return m_overlay; }
    // Null when no total box is shown.
    QWidget *totalBox() const { return m_totalBox; }

private:
    InscriptionSaveConfirmDialog(const QColor &accentColor, std::optional<double> total, const Students &students,
                                 WindowOverlay *overlay);

    WindowOverlay *m_overlay;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_totalBox = nullptr;
};

// Completes with true only when the confirm button was pressed.
QCoro::Task<bool> showInscriptionSaveConfirmDialog(QColor accentColor, std::optional<double> total,
                                                   InscriptionSaveConfirmDialog::Students students = {},
                                                   QWidget *host = nullptr);

} // namespace app
