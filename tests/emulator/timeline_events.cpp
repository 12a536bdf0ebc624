// Timeline events built by hand.
#include "timeline_events.h"

TimelineEvent EventAt(EventKind kind, double time, std::int64_t update) {
    TimelineEvent event;
    event.kind = kind;
    event.time = time;
    event.update = update;
    return event;
}
