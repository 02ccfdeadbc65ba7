#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace engine {
class Messenger;
}

namespace app {

// Prints a finished PDF through the printing plug-in. Where the machine
// cannot print, or the print dialog fails, the document is offered for
// saving instead (the result is then false).
class PdfPrintHelper {
public:
    // True when the job was sent, false when cancelled or offered for saving.
    // Throws std::runtime_error when neither printing nor sharing worked.
    static QCoro::Task<bool> print(QByteArray bytes, QString documentName, engine::Messenger *messenger = nullptr);
};

} // namespace app
