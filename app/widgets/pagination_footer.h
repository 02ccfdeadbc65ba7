#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace app {

// The footer of a paged list: "1-50 sur 230", "Page 1 sur 5" and the
// previous / next buttons. Pages count from 1; it asks for a page, the
// list answers with setState once it is loaded.
class PaginationFooter : public QWidget {
    Q_OBJECT
public:
    explicit PaginationFooter(QWidget *parent = nullptr);

    // A total of 0 is an empty list (page 1 of 1).
    void setState(int page, int pageSize, int total);

    int page() const { return m_page; }
    int pageCount() const;
    QLabel *rangeLabel() const { return m_range; }
    QLabel *pageLabel() const { return m_pageText; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

Q_SIGNALS:
    void pageRequested(int page);

private:
    void refresh();
    void applyStyle();

    QLabel *m_range;
    QLabel *m_pageText;
    QToolButton *m_previous;
    QToolButton *m_next;
    int m_page = 1;
    int m_pageSize = 50;
    int m_total = 0;
};

} // namespace app
