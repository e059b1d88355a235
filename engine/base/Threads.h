#pragma once
// The one switch between back-ends that work on threads and back-ends that work on the
// main loop.
//
// PINSPIRAL_THREADS 1 (desktop, ARM): the safe file writer, the local ad service's timer
// and the analytics writer each run a thread of their own, and the font atlas is made on
// several.
//
// PINSPIRAL_THREADS 0 (the browser, whose pages get threads only from servers that send
// special headers): nothing starts a thread. The same work runs on the main loop in small
// slices, one each frame from the scene's tick (a due file, the due ad answers, the
// waiting analytics lines), and every Flush does what is left at once. Set it with
// -DPINSPIRAL_THREADS=0 to try the slices on the desktop.
#ifndef PINSPIRAL_THREADS
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PINSPIRAL_THREADS 0
#else
#define PINSPIRAL_THREADS 1
#endif
#endif
