#pragma once

#include <QString>

namespace app {

// The console lines every step prints at the same moments of its run.
enum class SyncLogEvent {
    Start,           // no argument
    End,             // no argument
    Failed,          // %1: the error
    PullStart,       // no argument
    Pulled,          // %1: rows stored
    PullFailed,      // %1: the error
    DeletionsToSend, // %1: rows
    ChangesToSend,   // %1: rows
    PushFailed,      // %1: the error
    ParseFailed,     // %1: the error (one row that cannot be read)
};

// One table of those lines: a family whose wording (gender, number) is its
// own keeps its lines there under its key; any other gets the common line
// made with its label ("classes", "banques").
class SyncLogTexts
{
public:
    // The template of `event` for `key`; the caller fills %1.
    static QString line(SyncLogEvent event, const QString &key, const QString &label = {});
};

} // namespace app
