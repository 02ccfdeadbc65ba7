#pragma once

#include <QFrame>
#include <QList>
#include <QVariantList>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

// The enrolment table: a header band in the theme colour, one row per
// enrolment (all built), and the paging footer. Wide (window above 1024)
// adds the cycle column and larger sizes. Rows and their buttons report
// the row's index in the list given.
class InscriptionListTable : public QFrame
{
    Q_OBJECT
public:
    struct Rights
    {
        bool afficher = false;
        bool imprimer = false;
        bool modifier = false;
    };

    explicit InscriptionListTable(QWidget *parent = nullptr);

    void setItems(const QVariantList &items, bool wide, const Rights &rights);
    void setPaging(int page, int lastPage, int total);

    int rowCount() const { return int(m_rows.size()); }
    QFrame *row(int index) const { return m_rows.value(index); }
    QWidget *header() const { return m_header; }
    QLabel *rangeLabel() const { return m_range; }
    QLabel *pageLabel() const { return m_pageText; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    bool isWide() const { return m_wide; }

Q_SIGNALS:
    void rowActivated(int index);
    void detailsRequested(int index);
    void receiptRequested(int index);
    void matriculeRequested(int index);
    void editRequested(int index);
    void previousRequested();
    void nextRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildHeader();
    QFrame *buildRow(const QVariantMap &item, int index);
    void placeFooter();

    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QList<QFrame *> m_rows;
    QWidget *m_footer = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_pageText = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_controls = nullptr;
    bool m_wide = false;
    Rights m_rights;
};

} // namespace app
