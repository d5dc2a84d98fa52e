#pragma once
// Marks the timed part of a benchmark for an instruction-count profile: under callgrind the
// counts are zeroed when the timed loop starts and written out when it ends, so the profile
// (the last dump: the run with the most iterations) holds only steady frames. Does nothing
// outside callgrind.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CC_PROFILE_BEGIN() CALLGRIND_ZERO_STATS
#define CC_PROFILE_END(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define CC_PROFILE_BEGIN() ((void)0)
#define CC_PROFILE_END(name) ((void)0)
#endif
