// The sizes of the core's buffers, all set here. A build may set each on its command line: a
// small one (DOS) chooses small blocks. Every choice within the limits gives the same bytes.
#pragma once

// Bytes of a control file read at once: at least 128, at most 65536 (lines are found by 16-bit
// offsets within a block).
#ifndef VARNOOK_READBLOCK
#define VARNOOK_READBLOCK 65536
#endif

// Bytes of records gathered before a write: at least the largest record, 458 bytes. No larger
// than 160 KiB, to keep memory small.
#ifndef VARNOOK_WRITEBLOCK
#define VARNOOK_WRITEBLOCK (5 << 15)
#endif

// Blocks of records in the writer's ring, at most 8: while one is filled the others may be being
// written.
// Three wait less than two and work less than four.
#ifndef VARNOOK_WRITERING
#define VARNOOK_WRITERING 3
#endif

static_assert(VARNOOK_READBLOCK >= 128 && VARNOOK_READBLOCK <= 65536);
static_assert(VARNOOK_WRITEBLOCK >= 458 && VARNOOK_WRITERING >= 1 && VARNOOK_WRITERING <= 8);

// A large control file read in parts at once, where a platform gives threads: VARNOOK_WINDOW
// bytes of it at a time, cut into at most VARNOOK_PARTS parts, each read into its own block of
// records, the blocks of one set VARNOOK_SET bytes together. While the parts of one window are
// read, the next window is; while one set of blocks is filled, the other is being written. An
// item longer than a window is read by the reading loop, and so is the rest of its file. No
// more than two windows are read ahead of the records written, so that records come out of a
// file that arrives slowly, through a pipe. Each window may wake the threads of its parts, and
// each block a writer that waits, so that larger ones cost less; memory bounds them: two windows
// of 512 KiB and two sets of 2 MiB take 5 MiB, and a part's share of a set holds the records of
// its share of a window of a typical catalog (about three times its bytes, for up to four parts;
// fuller parts go on once written).
#ifndef VARNOOK_PARTS
#define VARNOOK_PARTS 4
#endif
#ifndef VARNOOK_WINDOW
#define VARNOOK_WINDOW (1 << 19)
#endif
#ifndef VARNOOK_SET
#define VARNOOK_SET (1 << 21)
#endif

static_assert(VARNOOK_PARTS >= 1 && VARNOOK_PARTS <= 4 && VARNOOK_WINDOW >= 128);
static_assert(VARNOOK_SET / VARNOOK_PARTS >= 458);
