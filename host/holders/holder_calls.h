#pragma once

#include "calls/call_table.h"
#include "holders/holder_list.h"

#include <functional>
#include <vector>

namespace kelo {

// The call "holders.list": what keeps the computer awake now (see toJson(HolderList)). `own`
// gives Kelo's own holds and never waits; `listed` asks the power services and may wait a
// little, so the call is answered off the GUI thread.
void addHolderCalls(CallTable& calls, std::function<std::vector<OwnHold>()> own,
                    std::function<ListedInhibitors()> listed);

} // namespace kelo
