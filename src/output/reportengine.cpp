/*
 * Connects the data-sheet renderer to two QObject classes: a connection holding a table and its
 * alarm log, and a project holding a layout loaded from a file. Print, render and Execute each
 * return at once unless a layout is loaded and the connection has a table. Otherwise they build a
 * DataSheetRenderer with the company name from SystemVars and today's date. Print sets up, checks
 * and draws the page directly. Execute does the same on the selected printer but leaves the
 * drawing to a preview dialog, then gives the printer its own page layout back.
 */
#include "output/reportengine.h"

#include "devicelink/systemvars.h"
#include "output/datasheetrenderer.h"
#include "output/selectedprinter.h"
#include "store/measuretable.h"

#include <QApplication>
#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrinter>

TRvDataSetConnection::TRvDataSetConnection(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RvDataSetConnection1"));
}

TRvProject::TRvProject(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RvProject1"));
}

void TRvProject::Open()
{
    // A layout that is already loaded is kept, so Open can be called repeatedly.
    if (!m_layout)
        m_layout = ReportLayout::load(m_projectFile);
}

void TRvProject::Print(QPrinter &printer) const
{
    MeasureTable *table = m_connection ? m_connection->dataSet() : nullptr;
    if (!m_layout || !table)
        return;
    // The alarms are read through the connection here, so m_connection is known to be set by this
    // point.
    const DataSheetRenderer renderer(*m_layout, *table, m_connection->alarms(), SystemVars.companyName,
                                     QDate::currentDate());
    renderer.setUpPage(printer);
    renderer.checkPage(printer);
    renderer.render(printer);
}

void TRvProject::render(QPrinter &printer) const
{
    MeasureTable *table = m_connection ? m_connection->dataSet() : nullptr;
    if (!m_layout || !table)
        return;
    // Draws only, without setUpPage or checkPage: the preview's printer already has the page
    // layout that Execute gave it.
    DataSheetRenderer(*m_layout, *table, m_connection->alarms(), SystemVars.companyName, QDate::currentDate())
        .render(printer);
}

void TRvProject::Execute()
{
    MeasureTable *table = m_connection ? m_connection->dataSet() : nullptr;
    if (!m_layout || !table)
        return;
    QPrinter &printer = SelectedPrinter::printer();
    // Saved before setUpPage changes the orientation and margins, so it can be restored both when
    // the check throws and after the preview closes.
    const QPageLayout printersOwn = printer.pageLayout();
    const DataSheetRenderer renderer(*m_layout, *table, m_connection->alarms(), SystemVars.companyName,
                                     QDate::currentDate());
    renderer.setUpPage(printer);
    try {
        renderer.checkPage(printer);
    } catch (...) {
        // Restores the printer before rethrowing, so a failed check leaves it as it was.
        printer.setPageLayout(printersOwn);
        throw;
    }
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setObjectName(QStringLiteral("DataSheetPreview"));
    preview.setWindowTitle(QStringLiteral("Print Data Sheet"));
    // Asked for the pages when the preview opens, when the user changes the
    // page in it and when it prints; the layout and table are those of this
    // run, which lasts while it is open.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { render(*target); });
    preview.exec();
    // Restores the printer's own page once the preview has closed, whether or not the user
    // printed.
    printer.setPageLayout(printersOwn);
}
