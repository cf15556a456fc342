// The time that only goes forward, for deadlines and quiet spells.
#pragma once

// Milliseconds of the monotonic clock: differences count, the value itself
// means nothing.
long monotonicMs();
