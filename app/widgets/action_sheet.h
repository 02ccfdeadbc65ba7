#pragma once

#include "app/widgets/bottom_sheet_frame.h"

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;

namespace app {

class WindowOverlay;

// A list of actions on a window overlay: a sheet from the bottom edge on a
// phone width, a centred card from the tablet width. The answer is the
// chosen action's index, or -1 when it is closed without a choice; it
// arrives through a task or a callback, never a nested event loop.
class ActionSheet : public BottomSheetFrame {
    Q_OBJECT
public:
    struct Action {
        QString label;
        QString iconName;
        bool destructive = false;
    };
    struct Options {
        QString title;
        QList<Action> actions;
        // Empty: "Annuler".
        QString cancelLabel;
    };

    static QCoro::Task<int> choose(Options options, QWidget *host = nullptr);
    static ActionSheet *open(const Options &options, std::function<void(int)> done, QWidget *host = nullptr);
    // Actions that each carry what they do: the chosen one runs, a close
    // without a choice runs nothing. Nothing opens when there is no action.
    struct Choice {
        Action action;
        std::function<void()> run;
    };
    static ActionSheet *openChoices(const QString &title, const QString &cancelLabel, QList<Choice> choices,
                                    QWidget *host = nullptr);

    QList<QPushButton *> actionButtons() const { return m_buttons; }
    QPushButton *cancelButton() const { return m_cancel; }
    WindowOverlay *overlay() const { return m_overlay; }

private:
    ActionSheet(const Options &options, WindowOverlay *overlay);
    static ActionSheet *create(const Options &options, QWidget *host);
    void place(const QSize &window);
    void applyStyle();

    WindowOverlay *m_overlay;
    QList<QPushButton *> m_buttons;
    QList<bool> m_destructive;
    QPushButton *m_cancel;
    bool m_docked = true;
};

} // namespace app
