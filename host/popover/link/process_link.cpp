#include "popover/link/process_link.h"

#include "popover/link/link_message.h"
#include "popover/link/socket_pair.h"

#include <QLocalSocket>

#include <cstdio>

namespace kelo::link {

ProcessLink::ProcessLink(int descriptor, QObject* parent)
    : QObject(parent), socket_(new QLocalSocket(this)), framer_(kMaxMessageBytes) {
    connect(socket_, &QLocalSocket::readyRead, this, &ProcessLink::readAvailable);
    connect(socket_, &QLocalSocket::disconnected, this, &ProcessLink::end);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (socket_->state() != QLocalSocket::ConnectedState)
            end();
    });
    if (!socket_->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState)) {
        closeDescriptor(descriptor);
        ended_ = true;
    }
}

ProcessLink::~ProcessLink() {
    ended_ = true; // no signals from a link being destroyed
    socket_->abort();
}

bool ProcessLink::isOpen() const {
    return !ended_ && socket_->state() == QLocalSocket::ConnectedState;
}

void ProcessLink::send(const std::string& line) {
    if (!isOpen())
        return;
    if (socket_->bytesToWrite() > kMaxUnsentBytes) {
        std::fprintf(stderr, "kelo: the popover link's peer stopped reading; closing the link\n");
        close();
        return;
    }
    QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append('\n');
    socket_->write(bytes);
}

void ProcessLink::close() {
    if (ended_)
        return;
    socket_->abort();
    end();
}

void ProcessLink::readAvailable() {
    while (!ended_ && socket_->bytesAvailable() > 0) {
        const QByteArray chunk = socket_->read(64 * 1024);
        for (const std::string& line :
             framer_.push(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())))) {
            emit lineReceived(QByteArray::fromStdString(line));
            if (ended_)
                return;
        }
        if (framer_.overflowed()) {
            std::fprintf(stderr, "kelo: a popover link message is longer than 1 MiB; closing "
                                 "the link\n");
            close();
        }
    }
}

void ProcessLink::end() {
    if (ended_)
        return;
    ended_ = true;
    emit closed();
}

} // namespace kelo::link
