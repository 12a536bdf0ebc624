// Finds the changes of the published status variables between two looks at
// the host's variables.
#include "emulator/run/published_values.h"

#include <cmath>

#include "emulator/run/timeline.h"
#include "emulator/text/module_variable_names.h"

bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::vector<PublishedChange> TakePublishedChanges(
    std::map<int, double>& known, const std::vector<std::pair<std::string, double>>& variables) {
    std::map<int, PublishedChange> changes;  // ordered by window
    for (const auto& [name, value] : variables) {
        const int window = PublishedWindowOf(name, ModuleVariableFamily::Status);
        if (window < 0) continue;
        // Shown by the module's spelling, whichever the host keeps.
        const std::string published = StatusName(window);
        const auto found = known.find(window);
        if (found == known.end()) {
            changes[window] = PublishedChange{window, published, false, 0.0, value};
            known[window] = value;
        } else if (!SameValue(found->second, value)) {
            changes[window] = PublishedChange{window, published, true, found->second, value};
            found->second = value;
        }
    }
    std::vector<PublishedChange> ordered;
    ordered.reserve(changes.size());
    for (const auto& entry : changes) ordered.push_back(entry.second);
    return ordered;
}
