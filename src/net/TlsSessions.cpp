// One map for the process: everything runs on the GUI thread.

#include "net/TlsSessions.h"

#include <map>

namespace quorvia {

namespace {

std::map<std::string, QByteArray>& Sessions() {
    static std::map<std::string, QByteArray> sessions;
    return sessions;
}

} // namespace

std::string TlsSessionKey(const std::string& serverName, const std::string& peer) {
    return serverName + " at " + peer;
}

QByteArray KeptTlsSession(const std::string& key) {
    const auto kept = Sessions().find(key);
    return kept == Sessions().end() ? QByteArray() : kept->second;
}

void KeepTlsSession(const std::string& key, const QByteArray& session) {
    if (!session.isEmpty())
        Sessions()[key] = session;
}

void DropTlsSession(const std::string& key) {
    Sessions().erase(key);
}

void ForgetTlsSessions() {
    Sessions().clear();
}

} // namespace quorvia
