// The simulated receiver's own NTRIP client: fetches a caster's source table ("GET /") over TCP, as
// the receiver does over its modem, so that a browse can be run against a real caster. Loopback
// casters only: the simulator is a test tool and must not reach out of the machine.
#pragma once

#include <string>

namespace simreceiver {

// Connects to host:port (a loopback address or "localhost"), sends "GET / HTTP/1.0" with basic
// authorization when a login is given, and reads up to and including "ENDSOURCETABLE" and its line
// end. False with a reason when the host is not loopback, the caster cannot be reached or the table
// has not ended within `timeoutMs`.
bool FetchSourceTable(const std::string& host, int port, const std::string& login, const std::string& password,
                      int timeoutMs, std::string& table, std::string& error);

// Base64 of `bytes` (RFC 4648, with padding), for the basic authorization.
std::string Base64(const std::string& bytes);

} // namespace simreceiver
