#pragma once

#include "remote/databaseurl.h"
#include "remote/serverfailure.h"

// Finds out why a connection to the server fails, through the client
// library itself: Qt's driver gives no SQLSTATE for a refused login, and
// tells a certificate that does not fit apart from a network that is down
// only in words. Connects once with the URL's parameters and stops at the
// first failure. A failure with a SQLSTATE is classified by it; one during
// the TLS handshake is a refusal (a certificate or a host name that does
// not fit looks like a man in the middle, and trying again will not help);
// any other (no answer) is an outage. None when the connection succeeds.
namespace ConnectProbe {

ServerFailure diagnose(const DatabaseUrl &url);

} // namespace ConnectProbe
