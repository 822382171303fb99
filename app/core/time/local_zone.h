#pragma once
// The local time zone, read once per run. Where the C library re-reads the zone file before
// every local-time conversion (glibc does while TZ is unset), a list of thousands of dates
// spends most of its reading on that file; pinning TZ to the same file makes it read once.
// Call before anything converts a local time. A zone change while running is then seen at the
// next start. TZ set by the user is left as it is.
namespace localzone {
void pinForProcess();
}
