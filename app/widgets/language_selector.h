#pragma once

#include "app/translations/app_locale.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace app {

class LanguageService;

// The language menu of the application bar: the flag of the current
// language and a drop-down arrow; the menu offers French, English and N'Ko.
// Without a registered LanguageService it is a plain language icon and
// nothing can be picked.
class LanguageSelector : public QWidget {
    Q_OBJECT
public:
    // Shows the confirmation after a successful change (title, message).
    using SnackbarPresenter = std::function<void(QWidget *anchor, const QString &title, const QString &message)>;

    static QString identityKey() { return QStringLiteral("language_selector"); }
    // objectName of the menu item of a language code ("fr", "en", "nko").
    static QString itemName(const QString &languageCode) { return identityKey() + QStringLiteral("_item_") + languageCode; }

    // `color`: the drop-down arrow and, without a language service, the icon.
    explicit LanguageSelector(const QColor &color, QWidget *parent = nullptr);
    ~LanguageSelector() override;

    QColor color() const { return m_color; }
    bool hasMenu() const;
    QMenu *menu() const { return m_menu; }
    QToolButton *button() const { return m_button; }

    // Empty: the built-in bottom message (green, white text, 2 seconds).
    static void setSnackbarPresenter(SnackbarPresenter presenter);
    static int snackbarDurationMs() { return 2000; }
    static QColor snackbarColor() { return QColor(0x4C, 0xAF, 0x50); }

Q_SIGNALS:
    // After a pick: whether the language service accepted it.
    void languageChangeHandled(bool accepted);

private:
    QCoro::Task<bool> handleLanguageChange(AppLocale locale);
    void pick(const AppLocale &locale);
    void rebuildMenu();
    void updateFace();
    void showSnackbar(const QString &title, const QString &message);

    QColor m_color;
    QPointer<LanguageService> m_service;
    QToolButton *m_button = nullptr;
    QLabel *m_plainIcon = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace app
