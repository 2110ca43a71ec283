#include "holders/holder_calls.h"

namespace kelo {

void addHolderCalls(CallTable& calls, std::function<std::vector<OwnHold>()> own,
                    std::function<ListedInhibitors()> listed) {
    calls.add("holders.list",
              [own = std::move(own), listed = std::move(listed)](const CallArguments&) {
                  // The services first: Kelo's own holds as they are once the services have
                  // answered.
                  ListedInhibitors inhibitors = listed();
                  return toJson(makeHolderList(own(), inhibitors));
              });
}

} // namespace kelo
