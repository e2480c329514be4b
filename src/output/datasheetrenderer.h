#pragma once

#include "output/logic/reportlayout.h"
#include "store/alarmentry.h"

#include <QDate>
#include <QString>
#include <QVector>

class MeasureTable;
class QPrinter;

// Draws the data sheet of a table by a report layout: on every page the
// title, the header lines, the column titles, as many rows as fit and the
// footer with the page number. An alarm log, when there are entries, follows
// the rows under its own heading, one line per entry.
class DataSheetRenderer {
public:
    DataSheetRenderer(const ReportLayout &layout, const MeasureTable &table,
                      const QVector<AlarmEntry> &alarms, const QString &companyName, const QDate &printDate);

    // Gives the printer the layout's orientation and margins.
    void setUpPage(QPrinter &printer) const;
    // Throws ReportLayoutError naming the layout's file and lines when a
    // page of printer cannot hold the title, the header lines, the column
    // titles, one row and the footer.
    void checkPage(QPrinter &printer) const;
    // Draws every page, or the printer's page range when it has one. On a
    // page too small for one row (a page chosen in the print preview) it
    // draws the reason instead, never rows over the footer.
    void render(QPrinter &printer) const;

private:
    struct Metrics;
    Metrics metrics(QPrinter &printer) const;
    ReportLayoutError pageTooSmall(const Metrics &m) const;
    QString cellText(int row, const QString &field) const;
    // The lines of the alarm log after the rows: a blank line, the heading,
    // the column titles and one line per entry; none without entries.
    QStringList alarmLines() const;

    const ReportLayout &m_layout;
    const MeasureTable &m_table;
    const QVector<AlarmEntry> m_alarms; // a copy: callers may pass a temporary
    QString m_companyName;
    QDate m_printDate;
};
