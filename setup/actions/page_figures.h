// Figures and texts of the directory and progress pages that need no
// window: disk space in megabytes and file names cut to fit a label.
#pragma once
#include <stdint.h>

// `size` rounded up to whole clusters of `cluster` bytes (not 0); a size
// in the last cluster below 4 GiB gives 4 GiB.
uint64_t whole_clusters(uint32_t size, uint32_t cluster);
// Megabytes (rounded up) taken by every record of a file list on a drive
// with clusters of `cluster_kib` KiB, whatever the records' flags.
uint32_t needed_megabytes(const uint8_t* first, uint32_t count, uint32_t cluster_kib);
// Megabytes (rounded up) of a free_disk_space answer: 0 when unknown,
// 4,194,304 (4 TiB) when the drive has that much or more.
uint32_t available_megabytes(uint32_t free_kib);
// Cuts the middle folders of a path longer than `limit` characters into
// "...", keeping the leading folders that fit and the file name, as in
// C:\Program Files\...\file.dat. The result may pass the limit by the
// "..." and a backslash. A text without two backslashes stays as it is.
void shorten_path(char* text, int limit);
