#pragma once

#include <QStringList>

// kelvora-cli flush --database URL [--station NAME]: sends what is left in
// this computer's queue for the server at URL (of every station, or of one),
// as a run would at its start.
int runFlush(const QStringList &arguments);
