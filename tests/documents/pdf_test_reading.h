#pragma once

#include <QByteArray>
#include <QPdfDocument>
#include <QStringList>
#include <QTemporaryFile>

namespace testsupport {

// The text of every page of a PDF as Qt PDF reads it back; empty when the
// bytes do not load.
inline QStringList pdfPageTexts(const QByteArray &bytes)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    QPdfDocument pdf;
    if (pdf.load(file.fileName()) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text();
    return pages;
}

} // namespace testsupport
