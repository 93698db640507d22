// Resource ids of the launcher's artwork.
#pragma once
// The program's icon (cmake/program_resources.cmake), also the windows'.
#define IDI_PITCHWRIGHT 1
#define IDB_BACKGROUND 100
#define IDB_ABOUT 101
#define IDB_SAVE 110
#define IDB_SAVE_HOVER 111
#define IDB_START 112
#define IDB_START_HOVER 113
#define IDB_CLOSE 114
#define IDB_CLOSE_HOVER 115
#define IDB_MINIMISE 116
#define IDB_MINIMISE_HOVER 117
#define IDB_TUNING 118
#define IDB_TUNING_HOVER 119
