#pragma once
// TLS sessions kept for resumption, so that a scan's second page from a host costs an
// abbreviated handshake instead of a full one. A session is kept per server name and per
// address connected to (the host itself, or the proxy a tunnel runs through), so it is never
// offered to another host or through another proxy; a TLS error drops it, and a scan starts
// with none.

#include <QByteArray>

#include <string>

namespace quorvia {

// The key of a session: the name the certificate was checked for and the peer's address:port.
std::string TlsSessionKey(const std::string& serverName, const std::string& peer);

// The kept session (Qt's session ticket) for a key; empty when there is none.
QByteArray KeptTlsSession(const std::string& key);
void KeepTlsSession(const std::string& key, const QByteArray& session);
void DropTlsSession(const std::string& key);
// Forgets every kept session.
void ForgetTlsSessions();

} // namespace quorvia
