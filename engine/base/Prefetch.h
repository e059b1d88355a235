#pragma once
// Asks the processor to start loading the memory at p, for a loop that will read it a
// few iterations later: the scene's objects are scattered over the heap, and a pass over
// a hundred of them otherwise waits for each one in turn. Only a hint: any address will
// do (a stale pointer included), and nothing changes but the time.
#define PINSPIRAL_PREFETCH(p) __builtin_prefetch(static_cast<const void*>(p))
