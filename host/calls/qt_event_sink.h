#pragma once

#include "calls/bridge_facade.h"
#include "core/event_sink.h"

#include <QPointer>

namespace kelo {

// Hands events to the bridge on the thread that owns it, whichever thread emits them.
class QtEventSink final : public EventSink {
public:
    explicit QtEventSink(BridgeFacade& facade);
    void emitEvent(const std::string& name, const std::string& payloadJson) override;

private:
    QPointer<BridgeFacade> facade_;
};

} // namespace kelo
