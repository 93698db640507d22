#pragma once

// Fills libbzip2's tables when the installer carries them empty.
void build_bzip2_tables();
