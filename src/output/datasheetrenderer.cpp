/*
 * Lays out a measurement table and its alarm log as a fixed-pitch data sheet and paints it onto a
 * QPrinter. metrics() measures the fonts against the printer and works out how many rows fit
 * between header and footer. checkPage and render both rely on that count, and pageTooSmall turns
 * a count below one into the error text. render numbers the table rows followed by the alarm
 * lines, splits them into pages, and draws each page's title, header lines, column titles, rows
 * and footer. Metrics reads the printer's current page layout, so setUpPage has to run first for
 * the orientation and margins to count.
 */
#include "output/datasheetrenderer.h"

#include "store/decimalformat.h"
#include "store/measuretable.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

// Fonts and sizes in printer pixels shared by every page; rebuilt from the printer on each call to
// metrics().
struct DataSheetRenderer::Metrics {
    QFont body;
    QFont bold;
    QFont title;
    // Taken from the vertical logical DPI: at 600 dpi this is about 23.6 dots per mm.
    double dotsPerMm = 0;
    double titleHeight = 0;
    double lineHeight = 0;
    double baseline = 0; // of a row's text below the row's top
    double charWidth = 0;
    double headerHeight = 0; // title, header lines, gap and column titles
    double footerHeight = 0;
    QSizeF area;
    // Whole rows that fit between header and footer; below one means the page cannot hold a single
    // row.
    int rowsPerPage = 0;
};

DataSheetRenderer::DataSheetRenderer(const ReportLayout &layout, const MeasureTable &table,
                                     const QVector<AlarmEntry> &alarms, const QString &companyName,
                                     const QDate &printDate)
    : m_layout(layout), m_table(table), m_alarms(alarms), m_companyName(companyName), m_printDate(printDate)
{
}

void DataSheetRenderer::setUpPage(QPrinter &printer) const
{
    printer.setPageOrientation(m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(m_layout.marginsMm, QPageLayout::Millimeter);
}

DataSheetRenderer::Metrics DataSheetRenderer::metrics(QPrinter &printer) const
{
    Metrics m;
    // Cells stand at character positions of a fixed-pitch font, so that a
    // whole row is one text: a print preview records every page up front,
    // and a text costs it mostly per drawing, not per character.
    m.body = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m.body.setPointSizeF(m_layout.fontPointSize);
    // Rows are plain digits and letters: skipping the text shaper (it still
    // runs for scripts that need it) more than halves the recording time.
    m.body.setStyleStrategy(QFont::PreferNoShaping);
    m.bold = m.body;
    m.bold.setBold(true);
    m.title.setPointSizeF(m_layout.titlePointSize);
    m.title.setBold(true);
    // Fonts measured for the printer, whose resolution the painter uses.
    m.dotsPerMm = printer.logicalDpiY() / 25.4;
    // The title band is 1.3 times the title font's height.
    m.titleHeight = QFontMetricsF(m.title, &printer).height() * 1.3;
    const QFontMetricsF bodyMetrics(m.body, &printer);
    // Rows are spaced at 1.25 times the body font's height.
    m.lineHeight = bodyMetrics.height() * 1.25;
    // Centres the font's height inside the row: with a height of 40 and a row of 50, the baseline
    // is 5 plus the ascent.
    m.baseline = (m.lineHeight - bodyMetrics.height()) / 2 + bodyMetrics.ascent();
    // The width of '0' stands for every character, because the body font is fixed-pitch.
    m.charWidth = bodyMetrics.horizontalAdvance(QLatin1Char('0'));
    // The title band counts only when there is a title. Each header field takes one line, plus one
    // blank line, plus 1.2 lines for the column titles and their rule. With no title, two header
    // fields and a line of 50, this is 50 * 3 + 60 = 210.
    m.headerHeight = (m_layout.title.isEmpty() ? 0 : m.titleHeight) +
                     m.lineHeight * (m_layout.header.size() + 1) + m.lineHeight * 1.2;
    m.footerHeight = m_layout.footer.isEmpty() ? 0 : m.lineHeight * 1.5;
    // The paint rectangle lies inside the margins, so area is the space left for drawing.
    m.area = printer.pageLayout().paintRectPixels(printer.logicalDpiX()).size();
    // With an area height of 3000, a header of 210, a footer of 75 and a line of 50, this gives
    // int(2715 / 50) = 54 rows. qMax turns a negative result into 0.
    m.rowsPerPage = qMax(0, int((m.area.height() - m.headerHeight - m.footerHeight) / m.lineHeight));
    return m;
}

ReportLayoutError DataSheetRenderer::pageTooSmall(const Metrics &m) const
{
    // Converts printer pixels to millimetres with one decimal for the message.
    const auto mm = [&m](double pixels) { return QString::number(pixels / m.dotsPerMm, 'f', 1); };
    return m_layout.heightError(
        QStringLiteral("the title, header lines, column titles, one row and the footer "
                       "need %1 mm, but the page has %2 mm between its margins")
            .arg(mm(m.headerHeight + m.lineHeight + m.footerHeight), mm(m.area.height())));
}

void DataSheetRenderer::checkPage(QPrinter &printer) const
{
    const Metrics m = metrics(printer);
    // Raises the same error whose text render draws on a page that is too small.
    if (m.rowsPerPage < 1)
        throw pageTooSmall(m);
}

QString DataSheetRenderer::cellText(int row, const QString &field) const
{
    // row must be a valid index into the table's rows.
    const MeasureRecord &r = m_table.rows().at(row);
    // Field names must match exactly; any name not listed here, known or not, falls through to the
    // unit.
    if (field == QLatin1String("RecNo"))
        return QString::number(r.recno);
    if (field == QLatin1String("MeaValue"))
        return QString::number(r.meavalue, 'g', 15);
    if (field == QLatin1String("Ems"))
        return QString::number(r.ems, 'g', 15);
    if (field == QLatin1String("Date"))
        return r.date;
    if (field == QLatin1String("Time"))
        return r.time;
    return r.unit;
}

QStringList DataSheetRenderer::alarmLines() const
{
    if (m_alarms.isEmpty())
        return {};
    // Six placeholders, filled by chained arg calls. A negative field width left-aligns the value
    // and pads it with spaces, so "Limit" fills 16 characters. The peak is last and is not padded.
    const QString columns = QStringLiteral("%1%2%3%4%5%6");
    const auto line = [&](const QString &limit, const QString &start, const QString &end,
                          const QString &seconds, const QString &readings, const QString &peak) {
        return columns.arg(limit, -16)
            .arg(start, -21)
            .arg(end, -21)
            .arg(seconds, -12)
            .arg(readings, -10)
            .arg(peak);
    };
    const QString time = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The empty first line separates the log from the table rows, followed by the heading and the
    // column titles.
    QStringList lines{QString(), QStringLiteral("Alarm log"),
                      line(QStringLiteral("Limit"), QStringLiteral("Start"), QStringLiteral("End"),
                           QStringLiteral("Duration s"), QStringLiteral("Readings"), QStringLiteral("Peak"))};
    // Each entry shows its limit kind, the limit value with one decimal and the unit. An open
    // entry shows "open" where the end time would be.
    for (const AlarmEntry &e : m_alarms)
        lines << line(
            QStringLiteral("%1 %2 %3")
                .arg(e.limit == AlarmEntry::Limit::High ? QStringLiteral("High") : QStringLiteral("Low"),
                     formatOneDecimal(e.limitValue), e.unit),
            e.start.toString(time), e.isOpen() ? QStringLiteral("open") : e.end.toString(time),
            QString::number(e.durationSeconds()), QString::number(e.readings), formatOneDecimal(e.peak));
    return lines;
}

void DataSheetRenderer::render(QPrinter &printer) const
{
    const Metrics m = metrics(printer);
    // A page too small for one row gets the reason, word-wrapped within the area, instead of an
    // exception. This is the only path when the preview asks for pages.
    if (m.rowsPerPage < 1) {
        QPainter painter(&printer);
        painter.setFont(m.body);
        painter.drawText(QRectF(QPointF(0, 0), m.area), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         pageTooSmall(m).text());
        return;
    }
    const int rows = m_table.recordCount();
    const QStringList alarms = alarmLines();
    // Alarm lines follow the table rows and are paginated with them as if they were rows.
    const int lines = rows + int(alarms.size());
    // Ceiling division with at least one page, so an empty table still prints its header. For
    // example, 110 lines at 54 per page give (110 + 53) / 54 = 3 pages.
    const int pages = qMax(1, (lines + m.rowsPerPage - 1) / m.rowsPerPage);
    int first = 1;
    int last = pages;
    // The range applies only when the printer has one with fromPage above 0. A toPage of 0 means
    // up to the last page, and the result is clamped to 1 through pages.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        last = qMin(pages, printer.toPage() > 0 ? printer.toPage() : pages);
    }

    // Each column starts at the character nearest its place in the layout.
    QVector<int> start{0};
    double mm = 0;
    for (const ReportLayout::Column &c : m_layout.columns) {
        mm += c.widthMm;
        // Turns the running total in millimetres into a character index, at least two past the
        // previous one so each column keeps one character and a gap. With widths of 20 and 30 mm,
        // 23.6 dots per mm and a character width of 50, the starts are {0, 9, 24}.
        start.append(qMax(start.last() + 2, qRound(mm * m.dotsPerMm / m.charWidth)));
    }
    // Builds one row as a single string. It takes each column's text from cell, cuts it to the
    // column's width minus one, and pads with spaces to the next start; the last column is not
    // padded.
    const auto rowText = [&](auto cell) {
        QString text;
        text.reserve(start.last());
        for (int c = 0; c < m_layout.columns.size(); ++c) {
            // A column starting at 0 with the next at 9 keeps at most 8 characters, so one space
            // always separates it from the next column.
            text += QStringView(cell(c)).left(start[c + 1] - start[c] - 1);
            if (c + 1 < m_layout.columns.size())
                text.resize(start[c + 1], QLatin1Char(' '));
        }
        return text;
    };
    // The width of the rule drawn under the column titles.
    const double tableWidth = start.last() * m.charWidth;
    const QString printDate =
        QStringLiteral("Print date: ") + m_printDate.toString(QStringLiteral("yyyy-MM-dd"));

    QPainter painter(&printer);
    for (int page = first; page <= last; ++page) {
        // A new page only between pages, never before the first.
        if (page > first)
            printer.newPage();
        // Drawing starts again at the top of the paint area on every page.
        double y = 0;
        if (!m_layout.title.isEmpty()) {
            painter.setFont(m.title);
            painter.drawText(QRectF(0, y, m.area.width(), m.titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                             m_layout.title);
            y += m.titleHeight;
        }
        painter.setFont(m.body);
        for (ReportLayout::HeaderField field : m_layout.header) {
            painter.drawText(QRectF(0, y, m.area.width(), m.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             field == ReportLayout::HeaderField::CompanyName ? m_companyName : printDate);
            y += m.lineHeight;
        }
        // A blank line between the header lines and the column titles.
        y += m.lineHeight;

        painter.setFont(m.bold);
        painter.drawText(QPointF(0, y + m.baseline),
                         rowText([&](int c) { return m_layout.columns[c].title; }));
        // The column titles take 1.1 lines, then the rule, then a 0.1-line gap, which together
        // give the 1.2 lines counted in headerHeight.
        y += m.lineHeight * 1.1;
        painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
        y += m.lineHeight * 0.1;

        painter.setFont(m.body);
        const int end = qMin(lines, page * m.rowsPerPage);
        for (int line = (page - 1) * m.rowsPerPage; line < end; ++line) {
            // Lines below rows are table rows; the rest index the alarm lines at line - rows.
            const QString text =
                line < rows ? rowText([&](int c) { return cellText(line, m_layout.columns[c].field); })
                            : alarms.at(line - rows);
            painter.drawText(QPointF(0, y + m.baseline), text);
            y += m.lineHeight;
        }

        // The footer sits at the bottom of the area whatever y has reached. It receives the total
        // page count, not the size of the chosen range.
        if (!m_layout.footer.isEmpty())
            painter.drawText(QRectF(0, m.area.height() - m.lineHeight, m.area.width(), m.lineHeight),
                             Qt::AlignHCenter | Qt::AlignVCenter, m_layout.footerText(page, pages));
    }
}
