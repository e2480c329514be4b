/*
 * Shows the excursion count and the list of alarm entries, with a checkable button that hides and
 * shows the list. It keeps its own copy of the entries, row for row with the list, so that
 * showEntry can replace a row by position or append one. After every change the count box is
 * recomputed from that copy, whether the whole log was replaced or a single entry changed.
 */
#include "measure/alarmlogpanel.h"

#include "measure/logic/alarmlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int ListLines = 5;
} // namespace

AlarmLogPanel::AlarmLogPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlarmLogPanel"));
    auto *countLabel = new QLabel(QStringLiteral("Excursions"), this);
    countLabel->setObjectName(QStringLiteral("Label5"));
    m_count = new QLineEdit(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("Edit4"));
    // The count is shown only, never typed.
    m_count->setReadOnly(true);
    m_count->setFixedWidth(90);
    countLabel->setBuddy(m_count);
    m_count->setAccessibleName(countLabel->text());

    m_toggle = new QPushButton(QStringLiteral("Alarm Log"), this);
    m_toggle->setObjectName(QStringLiteral("AlarmLogButton"));
    m_toggle->setCheckable(true);
    // Starts checked, so the list is visible at opening; toggled() then drives the list's
    // visibility directly.
    m_toggle->setChecked(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("AlarmList"));
    m_list->setAccessibleName(QStringLiteral("Alarm log"));
    // Exactly ListLines text rows plus the frame on both sides and a few pixels: with a 15 px font
    // and a 1 px frame, 75 + 2 + 4 = 81 px.
    m_list->setFixedHeight(m_list->fontMetrics().height() * ListLines + 2 * m_list->frameWidth() + 4);
    connect(m_toggle, &QPushButton::toggled, m_list, &QWidget::setVisible);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(countLabel);
    row->addWidget(m_count);
    row->addWidget(m_toggle);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addLayout(row);
    layout->addWidget(m_list);
}

void AlarmLogPanel::showEntries(const QVector<AlarmEntry> &entries)
{
    // m_entries must match the list index for index, since showEntry picks the row to change by
    // the same position.
    m_entries = entries;
    m_list->clear();
    for (const AlarmEntry &e : entries)
        m_list->addItem(alarmEntryText(e));
    showCount();
}

void AlarmLogPanel::showEntry(int position, const AlarmEntry &entry)
{
    // A position inside the log rewrites that row in place; any position at or past the end
    // appends at the end, so with 3 entries position 3 adds a fourth.
    if (position < m_entries.size()) {
        m_entries[position] = entry;
        m_list->item(position)->setText(alarmEntryText(entry));
    } else {
        m_entries.append(entry);
        m_list->addItem(alarmEntryText(entry));
        // Only a new entry scrolls the list; a rewritten row leaves the view where it is.
        m_list->scrollToBottom();
    }
    showCount();
}

void AlarmLogPanel::showCount()
{
    m_count->setText(excursionCountText(m_entries));
}
