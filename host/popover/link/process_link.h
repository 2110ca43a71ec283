#pragma once

#include "popover/link/line_framer.h"

#include <QByteArray>
#include <QObject>

#include <string>

class QLocalSocket;

namespace kelo::link {

// One end of the link between the resident and the popover process: a connected stream socket
// carrying newline-delimited JSON. Never blocks: writes are buffered and sent from the event
// loop. A line past the size limit, or a peer that stops reading, closes the link.
class ProcessLink final : public QObject {
    Q_OBJECT
public:
    // Takes over the connected descriptor (closed with the link).
    explicit ProcessLink(int descriptor, QObject* parent = nullptr);
    ~ProcessLink() override;

    bool isOpen() const;
    // Sends one message line (a newline is added); does nothing once closed.
    void send(const std::string& line);
    // Closes the link; closed() follows once.
    void close();

    // Unsent bytes beyond this mean the peer no longer reads.
    static constexpr qint64 kMaxUnsentBytes = 8 * 1024 * 1024;

signals:
    void lineReceived(const QByteArray& line);
    void closed();

private:
    void readAvailable();
    void end();

    QLocalSocket* socket_;
    LineFramer framer_;
    bool ended_ = false;
};

} // namespace kelo::link
