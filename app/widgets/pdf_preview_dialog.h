#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <QCoroTask>

class QLabel;
class QPdfDocument;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app {

// Shows the pages of a PDF document, fitted to the window's width, with a
// button that prints it through the printing plug-in.
class PdfPreviewDialog : public QDialog {
    Q_OBJECT
public:
    PdfPreviewDialog(QByteArray bytes, QString documentName, QWidget *parent = nullptr);
    ~PdfPreviewDialog() override;

    bool isLoaded() const;
    int pageCount() const;
    QString documentName() const { return m_name; }
    // The image shown for a page (null before it is drawn).
    QImage pageImage(int page) const;
    // Width the pages are drawn at.
    int pageWidth() const { return m_renderedWidth; }

    // Prints the document; false when cancelled, offered for saving or failed.
    QCoro::Task<bool> printDocument();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderPages();

    QByteArray m_bytes;
    QString m_name;
    QBuffer m_buffer;
    QPdfDocument *m_document = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_pages = nullptr;
    QList<QLabel *> m_pageLabels;
    QList<QImage> m_images;
    QLabel *m_info = nullptr;
    QPushButton *m_print = nullptr;
    int m_renderedWidth = 0;
};

} // namespace app
