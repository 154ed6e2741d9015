/*
 * Implements the scripted loopback HTTP server and its replies. Accept wires each new connection
 * to ReadRequest, which gathers bytes per socket in pending until the header end and the announced
 * body are in, parses them, logs the request and picks a reply from the handler, the exact-target
 * routes or the fallback. Play then writes that reply in passes that resume by timer or on
 * bytesWritten, carrying only the shared reply and a byte offset, and ends with a close, a reset
 * or nothing. A Tunnel reply instead goes to OpenTunnel, after which the tunnels map sends the
 * client's later bytes to the relay.
 */
#include "support/FakeEngine.h"

#include "support/QtTestApp.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <sys/socket.h>

namespace quorvia::testing {

namespace {

// Only A-Z are folded; every other byte, UTF-8 included, is left as it is.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// Lines are split at LF with a trailing CR dropped, so CRLF and bare-LF requests both parse. The
// request line is cut at its first and last space: "GET /a b HTTP/1.0" gives Target "/a b". With a
// single space, Target and Version stay empty.
TFakeRequest ParseRequest(std::string raw, std::uint16_t port) {
    TFakeRequest request;
    request.LocalPort = port;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\n', start);
        if (end == std::string::npos)
            end = raw.size();
        std::string line = raw.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (!lines.empty()) {
        const std::string& first = lines.front();
        const auto a = first.find(' ');
        const auto b = first.rfind(' ');
        request.Method = first.substr(0, a);
        if (a != std::string::npos && b > a) {
            request.Target = first.substr(a + 1, b - a - 1);
            request.Version = first.substr(b + 1);
        }
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string::npos)
            continue;
        // Spaces after the colon are skipped, but the name and any trailing spaces are kept as
        // sent. Lines without a colon, such as the closing blank line, are ignored.
        const auto value = lines[i].find_first_not_of(' ', colon + 1);
        request.Headers.emplace_back(lines[i].substr(0, colon),
                                     value == std::string::npos ? "" : lines[i].substr(value));
    }
    request.Raw = std::move(raw);
    return request;
}

} // namespace

// Headers are searched in arrival order, so a repeated header yields its first value.
std::string TFakeRequest::Header(std::string_view name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : Headers)
        if (Lower(key) == wanted)
            return value;
    return {};
}

// No Content-Length is added unless headerLines carry one; the body ends where the connection
// closes.
TFakeReply TFakeReply::Page(std::string body, int status, std::string reason,
                            std::vector<std::string> headerLines) {
    TFakeReply reply;
    reply.bytes = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& line : headerLines)
        reply.bytes += line + "\r\n";
    reply.bytes += "\r\n" + body;
    return reply;
}

TFakeReply TFakeReply::Redirect(std::string location, int status, std::string reason,
                                std::string body) {
    return Page(std::move(body), status, std::move(reason), {"Location: " + location});
}

TFakeReply TFakeReply::Raw(std::string bytes) {
    TFakeReply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

// Play returns before writing anything, and closeAfter is false, so the connection is never closed
// either.
TFakeReply TFakeReply::Silence() {
    TFakeReply reply;
    reply.silent = true;
    reply.closeAfter = false;
    return reply;
}

// A default reply has no bytes and closeAfter set, so Play finds it ended at offset 0 and
// disconnects at once.
TFakeReply TFakeReply::CloseAtOnce() {
    return TFakeReply();
}

// Play checks tunnelPort before anything else, so a tunnel ignores drip, repeat and reset
// settings.
TFakeReply TFakeReply::Tunnel(std::uint16_t port) {
    TFakeReply reply;
    reply.tunnelPort = port;
    reply.closeAfter = false;
    return reply;
}

// A size of 0 turns dripping off, and Play falls back to sending in batches.
TFakeReply& TFakeReply::Drip(std::size_t size, int pauseMs) {
    chunkSize = size;
    intervalMs = pauseMs;
    return *this;
}

TFakeReply& TFakeReply::KeepOpen() {
    closeAfter = false;
    return *this;
}

TFakeReply& TFakeReply::Repeat(std::string repeated, std::int64_t times) {
    piece = std::move(repeated);
    pieceTimes = times;
    return *this;
}

TFakeReply& TFakeReply::Reset() {
    reset = true;
    return *this;
}

// Past the end of bytes, the offset is taken modulo the piece length. For bytes "AB", piece "xyz"
// and offset 3, into is (3-2)%3 = 1, giving "yz" and then "xy..". Each append stops at a piece
// boundary, so it never runs past the last repeat.
std::string TFakeReply::Slice(std::uint64_t offset, std::size_t size) const {
    std::string slice;
    if (offset < bytes.size())
        slice = bytes.substr(offset, size);
    while (slice.size() < size && !piece.empty() && !EndsAt(offset + slice.size())) {
        const std::uint64_t into = (offset + slice.size() - bytes.size()) % piece.size();
        slice += piece.substr(into, size - slice.size());
    }
    return slice;
}

// Forever with an empty piece is clamped to 0 repeats, so that reply ends after bytes. Other
// negative counts are clamped to 0 as well.
bool TFakeReply::EndsAt(std::uint64_t offset) const {
    if (pieceTimes == Forever && !piece.empty())
        return false;
    return offset >=
           bytes.size() + piece.size() * std::uint64_t(std::max<std::int64_t>(pieceTimes, 0));
}

// The key is read only as an EC key, and client certificates are not checked. A missing key,
// certificate or listening socket throws, and port 0 lets the OS choose the port.
TFakeEngine::TFakeEngine(const QHostAddress& address, const TTlsIdentity* tls)
    : fallback(TFakeReply::Page("<html><body>Not Found</body></html>", 404, "Not Found")) {
    if (tls) {
        QFile keyFile(QString::fromStdString(tls->KeyFile));
        if (!keyFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("fake engine cannot read " + tls->KeyFile);
        const QSslKey key(&keyFile, QSsl::Ec);
        const auto chain = QSslCertificate::fromPath(QString::fromStdString(tls->CertFile));
        if (key.isNull() || chain.isEmpty())
            throw std::runtime_error("fake engine cannot load " + tls->CertFile);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificateChain(chain);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto sslServer = std::make_unique<QSslServer>();
        sslServer->setSslConfiguration(config);
        server = std::move(sslServer);
        secure = true;
    } else {
        server = std::make_unique<QTcpServer>();
    }
    if (!server->listen(address, 0))
        throw std::runtime_error("fake engine cannot listen on " +
                                 address.toString().toStdString());
    // Ready TLS connections come only once their handshake is over.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &TFakeEngine::Accept);
}

TFakeEngine::~TFakeEngine() {
    server->close();
}

std::uint16_t TFakeEngine::Port() const {
    return server->serverPort();
}

std::string TFakeEngine::Host() const {
    return server->serverAddress().toString().toStdString();
}

std::string TFakeEngine::Origin() const {
    return (secure ? "https://" : "http://") + Host() + ":" + std::to_string(Port());
}

std::string TFakeEngine::Url(const std::string& target) const {
    return Origin() + target;
}

void TFakeEngine::Route(const std::string& target, TFakeReply reply) {
    routes[target] = std::move(reply);
}

void TFakeEngine::SetFallback(TFakeReply reply) {
    fallback = std::move(reply);
}

void TFakeEngine::SetHandler(std::function<TFakeReply(const TFakeRequest&)> chooser) {
    handler = std::move(chooser);
}

// The count covers every request logged since the engine was built, not only new ones.
bool TFakeEngine::WaitForRequests(std::size_t count, int timeoutMs) {
    return PumpUntil([&] { return requests.size() >= count; }, timeoutMs);
}

void TFakeEngine::Accept() {
    while (QTcpSocket* connection = server->nextPendingConnection()) {
        connection->setParent(this);
        // Creates the empty buffer that marks the connection as still waiting for its request.
        pending[connection];
        connect(connection, &QTcpSocket::readyRead, this,
                [this, connection] { ReadRequest(connection); });
        connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
            pending.erase(connection);
            if (auto tunnel = tunnels.find(connection); tunnel != tunnels.end()) {
                if (tunnel->second)
                    tunnel->second->disconnectFromHost();
                tunnels.erase(tunnel);
            }
            // deleteLater, because the socket itself is emitting the signal being handled.
            connection->deleteLater();
        });
        if (connection->bytesAvailable() > 0)
            ReadRequest(connection); // bytes that came before the connection was taken
    }
}

void TFakeEngine::ReadRequest(QTcpSocket* connection) {
    // Once tunnelled, every byte is logged and relayed untouched. If the far side is gone, it is
    // logged and dropped.
    if (auto tunnel = tunnels.find(connection); tunnel != tunnels.end()) {
        const QByteArray bytes = connection->readAll();
        tunnelled += bytes.toStdString();
        if (tunnel->second)
            tunnel->second->write(bytes);
        return;
    }
    auto it = pending.find(connection);
    if (it == pending.end()) {
        connection->readAll(); // the request is answered; later bytes are ignored
        return;
    }
    it->second += connection->readAll().toStdString();
    std::string& raw = it->second;
    // The earlier of CRLF CRLF and LF LF ends the headers. "GET / HTTP/1.0\n\n" finds end 14 with
    // length 2.
    std::size_t end = raw.find("\r\n\r\n");
    std::size_t endLength = 4;
    if (const auto bare = raw.find("\n\n"); bare != std::string::npos && bare < end) {
        end = bare;
        endLength = 2;
    }
    if (end == std::string::npos)
        return;
    TFakeRequest request = ParseRequest(raw.substr(0, end + endLength), server->serverPort());
    // atoll gives 0 for a missing or non-numeric header, so such requests have no body.
    const std::size_t bodyLength =
        std::size_t(std::atoll(request.Header("content-length").c_str()));
    // Returns with the buffer kept, so the next readyRead appends to it.
    if (raw.size() < end + endLength + bodyLength)
        return;
    request.Body = raw.substr(end + endLength, bodyLength);
    // Erasing here makes later bytes on this connection be discarded rather than parsed as a
    // second request.
    pending.erase(it);
    requests.push_back(request);

    // The handler overrides the routes, and routes match the target string exactly.
    TFakeReply reply = fallback;
    if (handler)
        reply = handler(request);
    else if (auto route = routes.find(request.Target); route != routes.end())
        reply = route->second;
    Play(connection, std::make_shared<const TFakeReply>(std::move(reply)), 0);
}

// The client is held by QPointer, so a relay that outlives a closed client does not write to a
// deleted socket.
void TFakeEngine::OpenTunnel(QTcpSocket* connection, std::uint16_t port) {
    auto* upstream = new QTcpSocket(this);
    tunnels[connection] = upstream;
    QPointer<QTcpSocket> client(connection);
    connect(upstream, &QTcpSocket::connected, this, [client] {
        if (client)
            client->write("HTTP/1.0 200 Connection established\r\n\r\n");
    });
    connect(upstream, &QTcpSocket::readyRead, this, [client, upstream] {
        const QByteArray bytes = upstream->readAll();
        if (client)
            client->write(bytes);
    });
    const auto close = [client, upstream] {
        if (client)
            client->disconnectFromHost();
        upstream->deleteLater();
    };
    connect(upstream, &QTcpSocket::disconnected, this, close);
    connect(upstream, &QTcpSocket::errorOccurred, this, [upstream, close] {
        // For an error while connected, closing is left to the disconnected signal.
        if (upstream->state() != QAbstractSocket::ConnectedState)
            close(); // the far side refused
    });
    upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

void TFakeEngine::Play(QTcpSocket* connection, std::shared_ptr<const TFakeReply> shared,
                       std::uint64_t offset) {
    const TFakeReply& reply = *shared;
    if (reply.tunnelPort != 0) {
        OpenTunnel(connection, reply.tunnelPort);
        return;
    }
    // A socket that is no longer connected stops the passes for good.
    if (reply.silent || connection->state() != QAbstractSocket::ConnectedState)
        return;
    const auto send = [&](std::size_t size) {
        const std::string slice = reply.Slice(offset, size);
        connection->write(slice.data(), qint64(slice.size()));
        offset += slice.size();
    };
    // Without a drip, keep a little waiting in the socket and top it up as it goes out.
    constexpr std::size_t Batch = 64 * 1024;
    // A drip sends one chunk per pass; otherwise batches are written until 4 × 64 KiB is waiting
    // in the socket.
    if (reply.chunkSize > 0)
        send(reply.chunkSize);
    else
        while (!reply.EndsAt(offset) && connection->bytesToWrite() < qint64(4 * Batch))
            send(Batch);
    connection->flush();
    if (!reply.EndsAt(offset)) {
        QPointer<QTcpSocket> guard(connection);
        // The QPointer skips a socket deleted after disconnecting, and the shared pointer keeps
        // the reply alive between passes.
        const auto playOn = [this, guard, shared, offset] {
            if (guard)
                Play(guard, shared, offset);
        };
        // A drip waits its interval. With nothing left queued, no bytesWritten may follow, so a
        // zero timer resumes.
        if (reply.chunkSize > 0) {
            QTimer::singleShot(reply.intervalMs, this, playOn);
        } else if (connection->bytesToWrite() == 0) {
            QTimer::singleShot(0, this, playOn); // all of it went out; more after other events
        } else {
            // More as soon as some of what waits has gone out: neither a pause between batches
            // nor a poll while the peer does not read.
            auto refill = std::make_shared<QMetaObject::Connection>();
            *refill = connect(connection, &QTcpSocket::bytesWritten, this, [refill, playOn] {
                // Disconnecting first means each wait triggers one pass only.
                QObject::disconnect(*refill);
                playOn();
            });
        }
        return;
    }
    if (reply.reset) {
        // abort() then drops whatever is still queued.
        const linger abortive{1, 0}; // closing now sends a reset
        ::setsockopt(int(connection->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        connection->abort();
    } else if (reply.closeAfter) {
        connection->disconnectFromHost(); // sends what is queued first
    }
}

// Listens on port 0 so the OS picks a free loopback port, then closes so that nothing listens
// there.
std::uint16_t UnusedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const std::uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

// Results are numbered from 1, and links and next are inserted as given.
std::string ResultPage(const std::vector<std::string>& links, const std::string& next) {
    std::string page = "<html><head><title>Results</title></head><body>\n";
    int n = 0;
    for (const std::string& link : links) {
        const std::string number = std::to_string(++n);
        page += "<div class=\"result\"><a href=\"" + link + "\">Result " + number +
                "</a><p>Snippet " + number + "</p></div>\n";
    }
    if (!next.empty())
        page += "<a class=\"next\" href=\"" + next + "\">Next</a>\n";
    page += "</body></html>\n";
    return page;
}

std::string ResultPageSearchUrl(const std::string& origin, const std::string& queryPath) {
    // Three quoted parts joined by "," make up the value: origin, queryPath with "?q=@@@", and a
    // pattern matching ResultPage's next link with its href captured.
    return origin + "\",\"" + queryPath + "?q=@@@\",\"<a class=\"next\" href=\"([^\"]+)\">Next";
}

} // namespace quorvia::testing
