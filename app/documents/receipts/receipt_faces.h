#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The text faces of receipts: Open Sans regular and bold, from the module's
// assets ("fonts/static/"), else from the system's fonts-open-sans, else the
// bundled Noto Sans so that a machine without Open Sans still prints.
class ReceiptFaces {
public:
    // Registers the faces (once per file) and gives the family to draw with.
    // Throws std::runtime_error when no face can be loaded.
    static ReceiptFaces load();

    const QString &family() const { return m_family; }
    // Where the regular face was read from.
    const QString &regularFile() const { return m_regularFile; }

    // Candidate folders, in order of preference.
    static QStringList searchFolders();

private:
    QString m_family;
    QString m_regularFile;
};

} // namespace app
