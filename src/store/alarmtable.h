#pragma once

#include "store/alarmentry.h"

#include <QVector>

class KelvoraDatabase;

// The alarm log of the live run kept in the database beside MeaData, table
// AlarmLog, so that a run that ends without the program's own close keeps
// its entries with its readings. Each entry is a row at its position in the
// log, in the unit of the rows of MeaData. Failures throw DatabaseError.
class AlarmTable {
public:
    static constexpr const char *TableName = "AlarmLog";
    // The statement that creates the table; the database runs it when the
    // table is missing.
    static const char *createStatement();

    explicit AlarmTable(KelvoraDatabase &database);

    // Stores the entry at position (from 0), replacing what was there.
    void put(int position, const AlarmEntry &entry);
    // The whole log anew, as after a change of unit.
    void replaceAll(const QVector<AlarmEntry> &entries);
    void clear();
    // The entries in the order of their positions. Rows the program would
    // not have written (an unknown limit, a time that does not read) are
    // left out.
    QVector<AlarmEntry> entries() const;

private:
    KelvoraDatabase &m_database;
};
