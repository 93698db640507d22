// Separate data files: records with kFileDownload read their stored stream
// from a file fetched before the first record is installed. The source of
// a record's file is the layout's data file prefix followed by its data
// offset and ".bin": a web address (http://, https://) or, after "file://",
// a local path. The files are fetched into "%TEMP%\qxztmpN" (N from 1 to
// 998), which is removed when the program ends. A copy is used only with
// the record's stored size and, when the package has a digest block, the
// SHA-256 digest given there; anything else is removed at once.
#pragma once
#include <stdint.h>

#include "core/setup_state.h"

// The preparation pass queues each such record (and a patch's base).
void queue_data_file(SetupState& state, const uint8_t* record);
// True when records wait for their data files.
bool download_queue_empty(SetupState& state);
// Fetches the next queued data file: 1 fetched, 0 nothing left, -1 failed
// (error_code set).
int download_step(SetupState& state);
// A read handle on the record's data file, fetched now when missing; an
// invalid handle after setting error_code and message_argument. The
// percentage moves from progress_from to progress_to while it is fetched.
FileHandle fetch_data_file(SetupState& state, const uint8_t* record, int progress_from,
                           int progress_to);
// Closes the internet handle and frees the HTTP library.
void unload_download_library(SetupState& state);
// At the program's end: deletes the fetched files and their folder, and
// frees the queue.
void remove_download_folder(SetupState& state);
