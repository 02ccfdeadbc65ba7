#pragma once

#include <QColor>
#include <QString>

#include "app/utils/write_outcome.h"

#include <chrono>
#include <functional>

class QWidget;

namespace app {

class AppSnackbar;

// The one way screens and controllers show a short message at the bottom of
// the window. The message appears after the next frame, so the call is safe
// during a build or just before a navigation; each message replaces the one
// on screen.
class SnackbarHelper {
public:
    static QColor defaultColor() { return QColor(0xF4, 0x43, 0x36); }
    static constexpr std::chrono::milliseconds kDefaultDuration{3000};

    static void show(const QString &message, const QString &title, const QColor &backgroundColor = defaultColor(),
                     std::chrono::milliseconds duration = kDefaultDuration);

    // The same with an action button under the message.
    static void showWithAction(const QString &message, const QString &title, const QColor &backgroundColor,
                               std::chrono::milliseconds duration, const QString &actionLabel,
                               std::function<void()> onAction);

    // Green for saved, orange for kept locally (or waiting for a sign-in),
    // red for refused: the one mapping of a write's outcome to a colour.
    static QColor toneColor(WriteOutcome::Tone tone);
    // A write's outcome: its message (a 422's first field message) in its
    // tone's colour, under the matching title.
    static void showOutcome(const WriteOutcome &outcome);

    // The bar on screen, if any.
    static AppSnackbar *current();
    // The window a message shown now would go to; null: it is dropped.
    static QWidget *host();

    // Messages of saved files appear as snackbars.
    static void installFileSaverNotice();
};

} // namespace app
