#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace app {

class TextController;

// The small widgets the payment screen's tabs share: titled cards, alerts,
// status badges, detail rows, tinted boxes, buttons and the binding of a
// field to the controller's text. Texts that come from the back end are
// always shown as plain text.
class DjomyWidgets {
public:
    // A card with an icon, a title and an optional widget at the end of the
    // title row; its body layout is returned through `body`.
    static QFrame *card(const QString &icon, const QString &title, QVBoxLayout **body, QWidget *trailing = nullptr);
    // A full-width box: icon and message in `text` over `fill`.
    static QFrame *alert(const QString &icon, const QColor &fill, const QColor &text, QLabel **message = nullptr);
    // A pill with the status's label in its colour.
    static QLabel *statusBadge(const QString &status, bool compact = false);
    static void restyleBadge(QLabel *badge, const QString &status, bool compact = false);
    // "Label  value" with the value selectable.
    static QWidget *detailRow(const QString &label, const QString &value);
    // A tinted box holding a layout's content.
    static QFrame *tintedBox(const QColor &fill, const QColor &border, QVBoxLayout **body);
    // A plain-text label (never read as markup).
    static QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
    // A filled button in the page colour (or `fill` when valid).
    static QPushButton *filledButton(const QString &icon, const QString &text, const QColor &fill = QColor());
    static QPushButton *outlinedButton(const QString &icon, const QString &text);
    // Shows a controller text in a field and sends the user's edits back.
    static void bindField(QLineEdit *field, TextController &text);
    // Puts `text` on the clipboard exactly, then shows a snackbar.
    static void copyWithNotice(const QString &text, const QString &title, const QString &notice);
    // Removes and deletes every item of a layout.
    static void clearLayout(QLayout *layout);
    // The busy face of a button: disabled with `busyText`, else `idleText`.
    static void setBusy(QPushButton *button, bool busy, const QString &busyText, const QString &idleText,
                        const QString &idleIcon);
};

} // namespace app
