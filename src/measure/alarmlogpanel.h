#pragma once

#include "store/alarmentry.h"

#include <QVector>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

// The alarm log of the measurement window: the excursion count, and the
// list of entries with a button that hides and shows it.
class AlarmLogPanel : public QWidget {
    Q_OBJECT
public:
    explicit AlarmLogPanel(QWidget *parent = nullptr);

    // The whole log, as after Clear or a change of unit.
    void showEntries(const QVector<AlarmEntry> &entries);
    // One entry opened, extended or closed at position.
    void showEntry(int position, const AlarmEntry &entry);

    QPushButton *toggleButton() const { return m_toggle; }
    QLineEdit *countBox() const { return m_count; }
    QListWidget *list() const { return m_list; }

private:
    void showCount();

    QVector<AlarmEntry> m_entries;
    QPushButton *m_toggle;
    QLineEdit *m_count;
    QListWidget *m_list;
};
