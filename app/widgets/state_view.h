#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace app {

// What a screen shows instead of its content: nothing to list, a failure,
// no connection, or no right to see it. An icon of the set, a title, a
// message and an optional action ("Réessayer").
class StateView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Empty, Error, Offline, Locked };

    explicit StateView(Kind kind, const QString &title = {}, const QString &message = {}, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // An empty label removes the button.
    void setAction(const QString &label, std::function<void()> onPressed);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *actionButton() const { return m_action; }

    static QString iconName(Kind kind);
    static QString defaultTitle(Kind kind);

private:
    void applyStyle();

    Kind m_kind;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_action;
    std::function<void()> m_onAction;
    bool m_customTitle = false;
};

} // namespace app
