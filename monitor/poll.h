// The poll cycle: settles the window count from the count variable, builds
// the per-window tables once, publishes every window's visibility and
// registers one window's variables again, in rotation.
#pragma once

// Called by the bootstrap timer and by the gauge's update service, always on
// the host's thread.
void PollWindows();

// Releases the three per-window tables, each only if present. The state's
// tablesBuilt flag is left to the caller.
void ReleaseWindowTables();
