#pragma once

// Fills libbzip2's CRC table when the installer carries it empty.
void build_bzip2_crc_table();
