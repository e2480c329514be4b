#pragma once

// Walking a window's controls with Tab and Shift+Tab as a keyboard user does.

#include "measure/chartnavigationbar.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <initializer_list>

// The name a test knows a control by: the object name of the control or of
// the nearest named widget around it, else its accessible name.
inline QString controlName(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName();
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
    }
    return QStringLiteral("<unnamed>");
}

// Makes window the active one, so that it holds the keyboard focus.
inline bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Puts the focus on from and presses Tab (forward) or Shift+Tab until the
// focus is back on from. Returns the names of the controls that had the
// focus, from first; "<kept by NAME>" when a key left the focus where it was.
inline QStringList tabWalk(QWidget *from, bool forward)
{
    from->setFocus(Qt::TabFocusReason);
    QStringList names{controlName(QApplication::focusWidget())};
    for (int presses = 0; presses < 100; ++presses) {
        QWidget *before = QApplication::focusWidget();
        if (!before)
            return names << QStringLiteral("<no focus>");
        QTest::keyClick(before, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *now = QApplication::focusWidget();
        if (now == before)
            return names << QStringLiteral("<kept by %1>").arg(controlName(now));
        if (now == from)
            return names;
        names << controlName(now);
    }
    return names << QStringLiteral("<never back>");
}

// The walk with only the controls named in known (and the walk's own
// remarks), so that controls other parts of the window add do not matter.
inline QStringList knownOnly(const QStringList &walk, const QStringList &known)
{
    QStringList out;
    for (const QString &name : walk)
        if (known.contains(name) || name.startsWith(QLatin1Char('<')))
            out << name;
    return out;
}

// Tab visits known in its order, from its first control and back to it, and
// Shift+Tab the other way round.
inline void verifyTabOrder(QWidget *first, const QStringList &known)
{
    QCOMPARE(knownOnly(tabWalk(first, true), known), known);
    QStringList backwards = known;
    std::reverse(backwards.begin() + 1, backwards.end());
    QCOMPARE(knownOnly(tabWalk(first, false), known), backwards);
}

// Enables a data window's chart Print and ResetZoom and the other commands
// given, as after a zoom, so that the walk meets every command.
inline void enableEveryCommand(ChartNavigationBar *bar, std::initializer_list<QWidget *> more)
{
    bar->printButton()->setEnabled(true);
    bar->resetButton()->setEnabled(true);
    for (QWidget *w : more)
        w->setEnabled(true);
}

// The start of a data window's walk: its grid, then its chart when the chart
// takes the focus by Tab.
inline QStringList gridAndChart(const QWidget *chart)
{
    QStringList order{QStringLiteral("DBGridEh1")};
    if (chart->focusPolicy() & Qt::TabFocus)
        order << QStringLiteral("Chart1");
    return order;
}
