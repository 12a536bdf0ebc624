// Reports the emulator's own exceptions; see emulator_fault.h.
#include "emulator/commands/emulator_fault.h"

#include <exception>
#include <string>

#include "emulator/commands/exit_codes.h"

namespace {

// Description, then the shared advice, then a flush, so the report is out before the exit code is
// returned.
int Report(std::ostream& err, const std::string& what) {
    err << "tessel-emulator: internal error: " << what << "\n"
        << kEmulatorFaultAdvice << '\n'
        << std::flush;
    return kExitEmulatorFault;
}

}  // namespace

int RunGuardingOwnFaults(std::ostream& err, const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::exception& fault) {
        return Report(err, fault.what());
    } catch (...) {
        // A thrown value that is not a std::exception has no what(), so a fixed description is
        // used.
        return Report(err, "an exception of an unknown kind");
    }
}
