#pragma once

#include <QStringList>

// kelvora-cli database-setup --database URL [--role NAME]: makes the central
// database's tables, or upgrades them keeping every row, as their owner; then
// prints the GRANTs a station's role needs.
int runDatabaseSetup(const QStringList &arguments);
