// Separate data files: records with kFileDownload read their stored stream
// from a file fetched before the first record is installed.
#pragma once
#include <stdint.h>

#include "setup_state.h"

// The preparation pass queues each such record (and a patch's base).
void queue_data_file(SetupState& state, const uint8_t* record);
// True when records wait for their data files.
bool download_queue_empty(SetupState& state);
// Fetches the next queued data file: 1 fetched, 0 nothing left, -1 failed
// (error_code set).
int download_step(SetupState& state);
// A read handle on the record's data file, fetched now when missing; an
// invalid handle after setting error_code and message_argument.
FileHandle fetch_data_file(SetupState& state, const uint8_t* record, int progress_from,
                           int progress_to);
// Closes the internet handle and frees the HTTP library.
void unload_download_library(SetupState& state);
