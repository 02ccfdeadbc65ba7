#pragma once

#include <QFrame>

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;

namespace app {

class WindowOverlay;

// A question with two answers on a window overlay. Nothing waits in a nested
// event loop: the answer arrives through a task or a callback. Confirm gives
// true; cancel, the barrier or Escape give false.
class ConfirmDialog : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString message;
        // Empty: "Confirmer" and "Annuler".
        QString confirmLabel;
        QString cancelLabel;
        // The confirm button in the error colour (a deletion).
        bool destructive = false;
    };

    static QCoro::Task<bool> ask(Options options, QWidget *host = nullptr);
    // Opens it and calls `done` once with the answer; null when there is no
    // window to open it on (then `done` is called with false at once).
    static ConfirmDialog *open(const Options &options, std::function<void(bool)> done, QWidget *host = nullptr);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    WindowOverlay *overlay() const { return m_overlay; }

private:
    ConfirmDialog(const Options &options, WindowOverlay *overlay);
    static ConfirmDialog *create(const Options &options, QWidget *host);
    void applyStyle();

    WindowOverlay *m_overlay;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    bool m_destructive;
};

} // namespace app
