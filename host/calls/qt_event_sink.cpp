/*
 * Posts each event to the facade as a queued call that emits hostEvent, with both strings
 * converted from UTF-8 beforehand; once the facade is destroyed, events are dropped.
 */
#include "calls/qt_event_sink.h"

#include <QMetaObject>

namespace kelo {

QtEventSink::QtEventSink(CallFacade& facade) : facade_(&facade) {}

void QtEventSink::emitEvent(const std::string& name, const std::string& payloadJson) {
    QPointer<CallFacade> facade = facade_;
    if (!facade)
        return;
    QMetaObject::invokeMethod(
        facade.data(),
        [facade, name = QString::fromStdString(name),
         payload = QString::fromStdString(payloadJson)] {
            if (facade)
                emit facade->hostEvent(name, payload);
        },
        Qt::QueuedConnection);
}

} // namespace kelo
